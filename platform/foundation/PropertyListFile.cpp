#include "PropertyListFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "Device.h"
#include "FileLock.h"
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

std::string reason(int error) { return std::strerror(error); }

// Beside the file, so that every writer of one file meets on the same lock wherever it comes from.
std::filesystem::path lockFileFor(const std::filesystem::path& file)
{
    return file.parent_path() / ("." + file.filename().string() + ".lock");
}

// The device path as a host path with its folder made, or why not.
std::optional<std::filesystem::path> placeFor(const std::string& devicePath, std::string& error)
{
    auto path = Device::current().resolve(devicePath);
    if (!path || !path->has_filename()) {
        error = devicePath + ": not a file inside the device";
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) {
        error = devicePath + ": its folder cannot be made (" + ec.message() + ")";
        return std::nullopt;
    }
    return path;
}

// The file's place with the writers' lock on it, held while this lives.
struct LockedPlace {
    std::filesystem::path path;
    FileLock lock;
};

// Waits for the lock of the device path's file, or says why there is no place or no lock.
std::optional<LockedPlace> lockedPlaceFor(const std::string& devicePath, std::string& error)
{
    auto path = placeFor(devicePath, error);
    if (!path)
        return std::nullopt;
    auto lock = FileLock::acquire(lockFileFor(*path));
    if (!lock.held()) {
        error = devicePath + ": cannot be locked for writing (" + reason(lock.error()) + ")";
        return std::nullopt;
    }
    return LockedPlace{std::move(*path), std::move(lock)};
}

PropertyListFile::Outcome replaceLocked(const std::string& devicePath, const std::filesystem::path& path,
                                        const PropertyList& value, PropertyListCodec::Format format)
{
    const auto bytes = PropertyListCodec::write(value, format);
    if (!bytes)
        return {devicePath + ": the value cannot be stored in a property list"};
    if (!AtomicFile::replace(path, *bytes))
        return {devicePath + ": cannot be written (" + reason(errno) + ")"};
    return {};
}

} // namespace

PropertyListFile::Contents PropertyListFile::readBytes(const std::string& devicePath)
{
    // Resolved beneath the device root by the kernel; no waiting on a FIFO.
    FileDescriptor fd(Device::current().openBeneathRoot(devicePath, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return {errno == ENOENT ? Contents::State::Missing : Contents::State::Unreadable, {}, errno};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return {Contents::State::Unreadable, {}, errno};
    if (!S_ISREG(st.st_mode))
        return {Contents::State::NotRegular, {}, 0};
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > PropertyListLimits::maxBytes)
        return {Contents::State::TooLarge, {}, 0};
    // The file may grow while it is read: never take in more than one byte past the limit.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > PropertyListLimits::maxBytes)
                return {Contents::State::TooLarge, {}, 0};
            bytes.resize(std::min(2 * bytes.size(), PropertyListLimits::maxBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {Contents::State::Unreadable, {}, errno};
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return {Contents::State::Read, std::move(bytes), 0};
}

std::optional<PropertyList> PropertyListFile::read(const std::string& devicePath)
{
    const auto contents = readBytes(devicePath);
    if (contents.state != Contents::State::Read)
        return std::nullopt;
    return PropertyListCodec::read(contents.bytes);
}

PropertyListFile::Outcome PropertyListFile::write(const std::string& devicePath, const PropertyList& value,
                                                  PropertyListCodec::Format format)
{
    std::string error;
    const auto place = lockedPlaceFor(devicePath, error);
    if (!place)
        return {error};
    return replaceLocked(devicePath, place->path, value, format);
}

PropertyListFile::Outcome PropertyListFile::update(const std::string& devicePath,
                                                   const std::function<void(PropertyList::Dictionary&)>& change)
{
    std::string error;
    // Held from before the read until after the rename: a writer that read the file meanwhile
    // would otherwise put back what it read and lose this change.
    const auto place = lockedPlaceFor(devicePath, error);
    if (!place)
        return {error};

    const auto contents = readBytes(devicePath);
    switch (contents.state) {
    case Contents::State::Unreadable:
        return {devicePath + ": cannot be read (" + reason(contents.error) + "); nothing was written"};
    case Contents::State::NotRegular:
        return {devicePath + ": not a regular file; nothing was written"};
    case Contents::State::Read:
    case Contents::State::Missing:
    case Contents::State::TooLarge:
        break;
    }
    PropertyList root;
    auto format = PropertyListCodec::Format::Binary;
    if (contents.state == Contents::State::Read) {
        // A file that was read and holds no dictionary is corrupt: it is replaced.
        if (auto old = PropertyListCodec::read(contents.bytes); old && old->asDictionary()) {
            root = std::move(*old);
            format = PropertyListCodec::formatOf(contents.bytes);
        }
    }
    change(*root.asDictionary());
    return replaceLocked(devicePath, place->path, root, format);
}

PropertyListFile::Outcome PropertyListFile::setValue(const std::string& devicePath, std::string_view key, PropertyList value)
{
    return update(devicePath, [&](PropertyList::Dictionary& dict) { dict.insert_or_assign(std::string(key), std::move(value)); });
}

PropertyListFile::Outcome PropertyListFile::removeValue(const std::string& devicePath, std::string_view key)
{
    return update(devicePath, [&](PropertyList::Dictionary& dict) {
        if (auto it = dict.find(key); it != dict.end())
            dict.erase(it);
    });
}

} // namespace platform
