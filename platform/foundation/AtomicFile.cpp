#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"

namespace platform {

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here leaves a correct file that a crash could
// still roll back to the old one, which is no reason to report the write as failed.
void syncDirectory(const std::filesystem::path& dir)
{
    const FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

// mkostemp's six characters are letters and digits.
bool isTemporaryOf(std::string_view name, std::string_view prefix)
{
    constexpr std::size_t kRandom = 6;
    if (name.size() != prefix.size() + kRandom || !name.starts_with(prefix))
        return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Temporary files of this target left by writers that died before their rename. A live
// writer's file is younger: it is made, written and renamed within moments.
void removeStaleTemporaries(const std::filesystem::path& dir, std::string_view prefix)
{
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return;
    const int dirFd = ::dirfd(listing);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryOf(entry->d_name, prefix))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_mtime < now - AtomicFile::kStaleSeconds)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(listing);
}

Error errnoError(int error) { return fail(std::strerror(error), error); }

} // namespace

Status AtomicFile::replace(const std::filesystem::path& target, std::string_view contents)
{
    if (target.filename().empty())
        return errnoError(EINVAL);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Followed through links: a link to a device is refused as the device would be.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return errnoError(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    const std::string prefix = "." + target.filename().string() + ".";
    removeStaleTemporaries(dir, prefix);
    std::string temp = (dir / (prefix + "XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd)
        return errnoError(errno);
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    bool ok = writeAll(fd.get(), contents) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    int error = errno;
    if (auto closed = fd.close(); !closed && ok) {
        ok = false;
        error = closed.error().code;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return errnoError(error);
    }
    syncDirectory(dir);
    return {};
}

} // namespace platform
