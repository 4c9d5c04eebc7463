#pragma once
// Scenario literals as property-list values, the preference file's device path, and writing
// it with a message that says where and why when that fails.
#include <functional>
#include <string>

#include <foundation/PropertyList.h>
#include <foundation/PropertyListFile.h>
#include <scenario/Arg.h>

namespace sim {

inline constexpr const char* kPreferencePath = "/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist";

platform::PropertyList toPropertyList(const scenario::Arg& value);

// Runs `write`; when the preference file was not written, fails saying
// "cannot write PATH (in the device folder DIR): REASON".
[[nodiscard]] platform::Status writePreferenceFile(const std::function<platform::Status()>& write);

} // namespace sim
