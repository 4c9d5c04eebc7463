/*
 * Takes and probes flock locks. acquire() and tryAcquire() differ only in the wait flag they give
 * take(), while adopt() locks a descriptor handed to it. Failure comes back as an empty lock with
 * an errno value.
 */
#include "FileLock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Answers 0 or the errno; a wait interrupted by a signal is resumed.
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

FileLock FileLock::take(const std::filesystem::path& file, bool wait)
{
    // Read-only is enough to lock, so a lock file made by another user still serves.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
    if (!fd)
        return FileLock(FileDescriptor(), errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileLock(FileDescriptor(), EINVAL);
    if (const int error = lockNow(fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB)))
        return FileLock(FileDescriptor(), error);
    return FileLock(std::move(fd), 0);
}

FileLock FileLock::acquire(const std::filesystem::path& file) { return take(file, true); }

FileLock FileLock::tryAcquire(const std::filesystem::path& file) { return take(file, false); }

FileLock FileLock::adopt(int fd, const std::filesystem::path& file)
{
    // Device and inode must both match, so a reused descriptor number or a replaced file gives
    // EBADF.
    struct stat mine {}, named {};
    if (fd < 0 || ::fstat(fd, &mine) != 0 || ::lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        mine.st_dev != named.st_dev || mine.st_ino != named.st_ino)
        return FileLock(FileDescriptor(), EBADF);
    if (const int error = lockNow(fd, LOCK_EX | LOCK_NB))
        return FileLock(FileDescriptor(), error);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Ownership starts only here, so the failures above leave `fd` open.
    return FileLock(FileDescriptor(fd), 0);
}

bool FileLock::isHeld(const std::filesystem::path& file)
{
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // A shared probe does not clash with another probe, only with an exclusive holder. It ends
    // when `fd` closes on return.
    return fd && lockNow(fd.get(), LOCK_SH | LOCK_NB) == EWOULDBLOCK;
}

int FileLock::keepAcrossExec() const
{
    if (m_fd)
        ::fcntl(m_fd.get(), F_SETFD, 0);
    // -1 when no lock is held.
    return m_fd.get();
}

} // namespace platform
