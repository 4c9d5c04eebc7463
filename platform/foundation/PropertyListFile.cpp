#include "PropertyListFile.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "AtomicFile.h"
#include "Device.h"
#include "FileLock.h"
#include "FileReader.h"
#include "PropertyListLimits.h"

namespace platform {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Beside the file, so that every writer of one file meets on the same lock wherever it comes from.
std::filesystem::path lockFileFor(const std::filesystem::path& file)
{
    return file.parent_path() / ("." + file.filename().string() + ".lock");
}

// The device path as a host path with its folder made.
Result<std::filesystem::path> placeFor(const std::string& devicePath)
{
    auto path = Device::current().resolve(devicePath);
    if (!path || !path->has_filename())
        return fail(devicePath + ": not a file inside the device", EINVAL);
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec)
        return fail(devicePath + ": its folder cannot be made (" + ec.message() + ")", ec.value());
    return std::move(*path);
}

// The file's place with the writers' lock on it, held while this lives.
struct LockedPlace {
    std::filesystem::path path;
    FileLock lock;
};

// Waits for the lock of the device path's file.
Result<LockedPlace> lockedPlaceFor(const std::string& devicePath)
{
    DW_TRY_ASSIGN(auto path, placeFor(devicePath));
    auto lock = FileLock::acquire(lockFileFor(path));
    if (!lock.held())
        return fail(devicePath + ": cannot be locked for writing (" + reason(lock.error()) + ")", lock.error());
    return LockedPlace{std::move(path), std::move(lock)};
}

Status replaceLocked(const std::string& devicePath, const std::filesystem::path& path, const PropertyList& value,
                     PropertyListCodec::Format format)
{
    const auto bytes = PropertyListCodec::write(value, format);
    if (!bytes)
        return bytes.error().within(devicePath);
    if (auto replaced = AtomicFile::replace(path, *bytes); !replaced)
        return fail(devicePath + ": cannot be written (" + replaced.error().message + ")", replaced.error().code);
    return {};
}

} // namespace

Result<PropertyList> PropertyListFile::read(const std::string& devicePath)
{
    DW_TRY_ASSIGN(const auto bytes, FileReader::readDevice(devicePath, PropertyListLimits::maxBytes));
    return PropertyListCodec::read(bytes);
}

Status PropertyListFile::write(const std::string& devicePath, const PropertyList& value, PropertyListCodec::Format format)
{
    DW_TRY_ASSIGN(const auto place, lockedPlaceFor(devicePath));
    return replaceLocked(devicePath, place.path, value, format);
}

Status PropertyListFile::update(const std::string& devicePath, const std::function<void(PropertyList::Dictionary&)>& change)
{
    // Held from before the read until after the rename: a writer that read the file meanwhile
    // would otherwise put back what it read and lose this change.
    DW_TRY_ASSIGN(const auto place, lockedPlaceFor(devicePath));

    const auto contents = FileReader::readDevice(devicePath, PropertyListLimits::maxBytes);
    PropertyList root;
    auto format = PropertyListCodec::Format::Binary;
    if (contents) {
        // A file that was read and holds no dictionary is corrupt: it is replaced.
        if (auto old = PropertyListCodec::read(*contents); old && old->asDictionary()) {
            root = std::move(*old);
            format = PropertyListCodec::formatOf(*contents);
        }
    } else {
        switch (contents.error().code) {
        case ENOENT: // missing, or over the size limit: it starts empty
        case EFBIG: break;
        case EISDIR:
        case EINVAL: return fail(devicePath + ": not a regular file; nothing was written", contents.error().code);
        default:
            return fail(devicePath + ": cannot be read (" + contents.error().message + "); nothing was written",
                        contents.error().code);
        }
    }
    change(*root.asDictionary());
    return replaceLocked(devicePath, place.path, root, format);
}

Status PropertyListFile::setValue(const std::string& devicePath, std::string_view key, PropertyList value)
{
    return update(devicePath, [&](PropertyList::Dictionary& dict) { dict.insert_or_assign(std::string(key), std::move(value)); });
}

Status PropertyListFile::removeValue(const std::string& devicePath, std::string_view key)
{
    return update(devicePath, [&](PropertyList::Dictionary& dict) {
        if (auto it = dict.find(key); it != dict.end())
            dict.erase(it);
    });
}

} // namespace platform
