#include "FileLock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int lockNow(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

FileLock FileLock::take(const std::filesystem::path& file, bool wait)
{
    // Read-only is enough to lock, so a lock file made by another user still serves.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return FileLock(-1, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileLock(-1, EINVAL);
    }
    if (const int error = lockNow(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) {
        ::close(fd);
        return FileLock(-1, error);
    }
    return FileLock(fd, 0);
}

FileLock FileLock::acquire(const std::filesystem::path& file) { return take(file, true); }

FileLock FileLock::tryAcquire(const std::filesystem::path& file) { return take(file, false); }

FileLock FileLock::adopt(int fd, const std::filesystem::path& file)
{
    struct stat mine {}, named {};
    if (fd < 0 || ::fstat(fd, &mine) != 0 || ::lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        mine.st_dev != named.st_dev || mine.st_ino != named.st_ino)
        return FileLock(-1, EBADF);
    if (const int error = lockNow(fd, LOCK_EX | LOCK_NB))
        return FileLock(-1, error);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return FileLock(fd, 0);
}

bool FileLock::isHeld(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = lockNow(fd, LOCK_SH | LOCK_NB) == EWOULDBLOCK;
    ::close(fd);
    return held;
}

int FileLock::keepAcrossExec() const
{
    if (m_fd >= 0)
        ::fcntl(m_fd, F_SETFD, 0);
    return m_fd;
}

} // namespace platform
