#include "PreferenceValues.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <foundation/Device.h>

namespace sim {

platform::PropertyList toPropertyList(const scenario::Arg& a)
{
    using platform::PropertyList;
    if (a.is<bool>()) return PropertyList(a.as<bool>());
    if (a.is<std::int64_t>()) return PropertyList(a.as<std::int64_t>());
    if (a.is<double>()) return PropertyList(a.as<double>());
    if (a.is<std::string>()) return PropertyList(a.as<std::string>());
    if (a.is<scenario::DateTime>())
        return PropertyList(PropertyList::Date{static_cast<std::int64_t>(a.as<scenario::DateTime>().secondsSince1970())});
    if (a.is<scenario::Data>()) return PropertyList(PropertyList::Data(a.as<scenario::Data>().bytes));
    if (auto t = a.text()) return PropertyList(std::string(*t));
    return PropertyList();
}

std::string preferenceWriteFailure(const std::string& devicePath, int savedErrno, const std::string& detail)
{
    const auto& device = platform::Device::current();
    auto reason = [&]() -> std::string {
        const auto path = device.resolve(devicePath);
        if (!path)
            return "the path leads out of the device folder";
        std::error_code ec;
        if (std::filesystem::is_directory(*path, ec))
            return "it is a folder";
        if (!detail.empty())
            return detail.rfind(devicePath + ": ", 0) == 0 ? detail.substr(devicePath.size() + 2) : detail;
        if (savedErrno != 0)
            return std::strerror(savedErrno);
        auto folder = path->parent_path();
        while (folder.has_parent_path() && folder != folder.parent_path() && !std::filesystem::exists(folder, ec))
            folder = folder.parent_path();
        if (!std::filesystem::is_directory(folder, ec))
            return folder.string() + " is not a folder";
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return folder.string() + ": " + std::strerror(errno);
        return "the value cannot be stored in a property list";
    };
    return "cannot write " + devicePath + " (in the device folder " + device.root().string() + "): " + reason();
}

void writePreferenceFile(const std::function<platform::PropertyListFile::Outcome()>& write)
{
    errno = 0;
    const auto outcome = write();
    if (outcome)
        return;
    const int saved = errno;
    throw std::runtime_error(preferenceWriteFailure(kPreferencePath, saved, outcome.error));
}

} // namespace sim
