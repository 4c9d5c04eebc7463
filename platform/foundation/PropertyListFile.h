#pragma once
// PropertyListFile: property lists stored on the device. Paths are device paths
// ("/var/mobile/Library/Preferences/x.plist"), resolved inside the device's root; a path that
// would leave the root is neither read nor written. Reading takes the file whole and afresh
// each time (FileReader), takes no lock, and fails on a file that is missing (ENOENT), not a
// regular file, larger than PropertyListLimits::maxBytes (EFBIG; its contents are then never
// read), unreadable, or malformed (EILSEQ); a reader with defaults takes any failure as none.
//
// Writing replaces the file atomically (AtomicFile), so a reader never sees a torn file. Every
// write holds an advisory lock on a lock file beside the target (".NAME.lock") from before the
// read of a read-change-replace until after the rename, so writers in any number of processes
// are serialised and none loses another's change.
#include <functional>
#include <string>
#include <string_view>

#include "PropertyList.h"
#include "PropertyListCodec.h"
#include "Result.h"

namespace platform {

class PropertyListFile {
public:
    [[nodiscard]] static Result<PropertyList> read(const std::string& devicePath);

    // Creates missing folders (inside the root). Fails when the path leaves the root, the value
    // cannot be encoded, the path holds something other than a regular file, or the file
    // system refuses; the old file is then untouched. The message names the device path.
    [[nodiscard]] static Status write(const std::string& devicePath, const PropertyList& value,
                                      PropertyListCodec::Format format = PropertyListCodec::Format::Binary);

    // Reads the file's dictionary, sets (or removes) one key, and replaces the file in its own
    // encoding, keeping every other key. A missing file starts empty; so does one that was read
    // and is no dictionary (malformed, over the size limit, another root): it is replaced,
    // in binary. A file that exists but cannot be read (no permission, a read error) or is no
    // regular file is an error, and nothing is written.
    [[nodiscard]] static Status setValue(const std::string& devicePath, std::string_view key, PropertyList value);
    [[nodiscard]] static Status removeValue(const std::string& devicePath, std::string_view key);

private:
    static Status update(const std::string& devicePath, const std::function<void(PropertyList::Dictionary&)>& change);
};

} // namespace platform
