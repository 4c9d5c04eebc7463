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

// "cannot write PATH (in the device folder DIR): REASON" for a preference file that could not be
// written: what can be seen to stand in the way (a folder in the file's place, a link out of the
// device folder), else the writer's own reason (`detail`, "PATH: why"), else the reason the
// system gave (`savedErrno`), else a folder that is not writable.
std::string preferenceWriteFailure(const std::string& devicePath, int savedErrno, const std::string& detail = {});

// Runs `write`; when the preference file was not written, throws std::runtime_error with
// preferenceWriteFailure's message.
void writePreferenceFile(const std::function<platform::PropertyListFile::Outcome()>& write);

} // namespace sim
