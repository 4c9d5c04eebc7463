#pragma once
// PropertyListFile: property lists stored on the device. Paths are device paths
// ("/var/mobile/Library/Preferences/x.plist"), resolved inside the device's root; a path that
// would leave the root is neither read nor written. Reading takes the file whole and afresh
// each time, and a file that is missing, not a regular file, larger than
// PropertyListLimits::maxBytes (its contents are then never read), unreadable or malformed
// reads as nothing, silently. Writing replaces the file atomically (AtomicFile), so a reader
// never sees a torn file; concurrent writers are not serialised: the last rename wins.
#include <optional>
#include <string>
#include <string_view>

#include "PropertyList.h"
#include "PropertyListCodec.h"

namespace platform {

class PropertyListFile {
public:
    static std::optional<PropertyList> read(const std::string& devicePath);

    // Creates missing folders (inside the root). False when the path leaves the root, the
    // value cannot be encoded, or the file system refuses; the old file is then untouched.
    static bool write(const std::string& devicePath, const PropertyList& value,
                      PropertyListCodec::Format format = PropertyListCodec::Format::Binary);

    // Reads the file's dictionary, sets one key, and replaces the file in its own encoding,
    // keeping every other key. A file that is missing or holds no dictionary starts empty and
    // is written in binary.
    static bool setValue(const std::string& devicePath, std::string_view key, PropertyList value);

private:
    static std::optional<std::string> readBytes(const std::string& devicePath);
};

} // namespace platform
