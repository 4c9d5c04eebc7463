#include "PreferenceValues.h"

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

namespace {

// "cannot write PATH (in the device folder DIR): REASON": what can be seen to stand in the way (a
// link out of the device folder, a folder in the file's place), else the writer's own reason
// (`detail`, "PATH: why"), which a failed write always carries.
std::string preferenceWriteFailure(const std::string& devicePath, const std::string& detail)
{
    const auto& device = platform::Device::current();
    auto reason = [&]() -> std::string {
        const auto path = device.resolve(devicePath);
        if (!path)
            return "the path leads out of the device folder";
        std::error_code ec;
        if (std::filesystem::is_directory(*path, ec))
            return "it is a folder";
        return detail.starts_with(devicePath + ": ") ? detail.substr(devicePath.size() + 2) : detail;
    };
    return "cannot write " + devicePath + " (in the device folder " + device.root().string() + "): " + reason();
}

} // namespace

platform::Status writePreferenceFile(const std::function<platform::Status()>& write)
{
    if (const auto outcome = write(); !outcome)
        return platform::fail(preferenceWriteFailure(kPreferencePath, outcome.error().message), outcome.error().code);
    return {};
}

} // namespace sim
