#include "FileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Device.h"

namespace platform {

namespace {

Error errnoError(int error) { return fail(std::strerror(error), error); }

Error tooLarge(std::size_t maxBytes)
{
    return fail("larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
}

// Opened without waiting on a FIFO and without taking a terminal.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

Result<std::string> FileReader::read(const FileDescriptor& fd, std::size_t maxBytes)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return errnoError(errno);
    if (S_ISDIR(st.st_mode))
        return fail("it is a folder", EISDIR);
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file", EINVAL);
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return tooLarge(maxBytes);
    const auto expected = static_cast<std::size_t>(st.st_size);
    // One byte of room past the size fstat gave: a read that stops short of it has met the end
    // of the file as it was then, with no further read to find that out.
    std::string bytes;
    bytes.resize(std::min(expected, maxBytes) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                return tooLarge(maxBytes);
            bytes.resize(std::min(2 * bytes.size(), maxBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoError(errno);
        }
        used += static_cast<std::size_t>(n);
        if (n == 0 || (used >= expected && used < bytes.size()))
            break;
    }
    if (used > maxBytes)
        return tooLarge(maxBytes);
    bytes.resize(used);
    return bytes;
}

Result<std::string> FileReader::readDevice(const std::string& devicePath, std::size_t maxBytes)
{
    FileDescriptor fd(Device::current().openBeneathRoot(devicePath, kReadFlags));
    if (!fd)
        return errnoError(errno);
    return read(fd, maxBytes);
}

Result<std::string> FileReader::readHost(const std::filesystem::path& path, std::size_t maxBytes)
{
    FileDescriptor fd(::open(path.c_str(), kReadFlags));
    if (!fd)
        return errnoError(errno);
    return read(fd, maxBytes);
}

} // namespace platform
