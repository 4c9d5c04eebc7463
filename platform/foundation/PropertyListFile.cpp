#include "PropertyListFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "Device.h"
#include "PropertyListLimits.h"

namespace platform {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<std::string> PropertyListFile::readBytes(const std::string& devicePath)
{
    // Resolved beneath the device root by the kernel; no waiting on a FIFO.
    FileDescriptor fd(Device::current().openBeneathRoot(devicePath, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uintmax_t>(st.st_size) > PropertyListLimits::maxBytes)
        return std::nullopt;
    // The file may grow while it is read: never take in more than one byte past the limit.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > PropertyListLimits::maxBytes)
                return std::nullopt;
            bytes.resize(std::min(2 * bytes.size(), PropertyListLimits::maxBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

std::optional<PropertyList> PropertyListFile::read(const std::string& devicePath)
{
    const auto bytes = readBytes(devicePath);
    if (!bytes)
        return std::nullopt;
    return PropertyListCodec::read(*bytes);
}

bool PropertyListFile::write(const std::string& devicePath, const PropertyList& value, PropertyListCodec::Format format)
{
    const auto path = Device::current().resolve(devicePath);
    if (!path)
        return false;
    const auto bytes = PropertyListCodec::write(value, format);
    if (!bytes)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    return !ec && AtomicFile::replace(*path, *bytes);
}

bool PropertyListFile::setValue(const std::string& devicePath, std::string_view key, PropertyList value)
{
    PropertyList root;
    auto format = PropertyListCodec::Format::Binary;
    if (const auto bytes = readBytes(devicePath)) {
        if (auto old = PropertyListCodec::read(*bytes); old && old->asDictionary()) {
            root = std::move(*old);
            format = PropertyListCodec::formatOf(*bytes);
        }
    }
    root.asDictionary()->insert_or_assign(std::string(key), std::move(value));
    return write(devicePath, root, format);
}

} // namespace platform
