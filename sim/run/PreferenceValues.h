#pragma once
// Scenario literals as property-list values, and the preference file's device path.
#include <foundation/PropertyList.h>
#include <scenario/Arg.h>

namespace sim {

inline constexpr const char* kPreferencePath = "/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist";

platform::PropertyList toPropertyList(const scenario::Arg& value);

} // namespace sim
