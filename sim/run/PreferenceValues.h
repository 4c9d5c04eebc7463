#pragma once
// Scenario literals as property-list values, the preference file's device path, and writing
// it with a message that says where and why when that fails.
#include <functional>
#include <string>

#include <foundation/PropertyList.h>
#include <scenario/Arg.h>

namespace sim {

inline constexpr const char* kPreferencePath = "/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist";

platform::PropertyList toPropertyList(const scenario::Arg& value);

// "cannot write PATH (in the device folder DIR): REASON" for a preference file that could not be
// written: the reason the system gave (`savedErrno`), or else what can be seen to stand in the
// way (a folder that is not writable, a link out of the device folder).
std::string preferenceWriteFailure(const std::string& devicePath, int savedErrno);

// Runs `write` (answering whether the preference file was written); when it fails, throws
// std::runtime_error with preferenceWriteFailure's message.
void writePreferenceFile(const std::function<bool()>& write);

} // namespace sim
