#pragma once
// The preference file: every option of the system in one property-list dictionary, written
// by the settings pane and only read here. Each call reads the file whole and afresh; nothing
// is cached, and nothing is ever logged.
#include <contract/DuskwellContract.h>
#include <foundation/PropertyList.h>

namespace duskwell {

// The file's root dictionary, owned by the caller; empty when the file is missing,
// unreadable, unparsable, or its root is no dictionary.
platform::PropertyList::Dictionary readPreferenceFile();

} // namespace duskwell
