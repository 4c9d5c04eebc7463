#pragma once
// PropertyListFile: property lists stored on the device. Paths are device paths
// ("/var/mobile/Library/Preferences/x.plist"), resolved inside the device's root; a path that
// would leave the root is neither read nor written. Reading takes the file whole and afresh
// each time, takes no lock, and a file that is missing, not a regular file, larger than
// PropertyListLimits::maxBytes (its contents are then never read), unreadable or malformed
// reads as nothing, silently.
//
// Writing replaces the file atomically (AtomicFile), so a reader never sees a torn file. Every
// write holds an advisory lock on a lock file beside the target (".NAME.lock") from before the
// read of a read-change-replace until after the rename, so writers in any number of processes
// are serialised and none loses another's change.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "PropertyList.h"
#include "PropertyListCodec.h"

namespace platform {

class PropertyListFile {
public:
    // Whether a write reached the file; when not, why, naming the device path.
    struct Outcome {
        std::string error;
        explicit operator bool() const { return error.empty(); }
    };

    static std::optional<PropertyList> read(const std::string& devicePath);

    // Creates missing folders (inside the root). Fails when the path leaves the root, the value
    // cannot be encoded, the path holds something other than a regular file, or the file
    // system refuses; the old file is then untouched.
    static Outcome write(const std::string& devicePath, const PropertyList& value,
                         PropertyListCodec::Format format = PropertyListCodec::Format::Binary);

    // Reads the file's dictionary, sets (or removes) one key, and replaces the file in its own
    // encoding, keeping every other key. A missing file starts empty; so does one that was read
    // and is no dictionary (malformed, over the size limit, another root): it is replaced,
    // in binary. A file that exists but cannot be read (no permission, a read error) or is no
    // regular file is an error, and nothing is written.
    static Outcome setValue(const std::string& devicePath, std::string_view key, PropertyList value);
    static Outcome removeValue(const std::string& devicePath, std::string_view key);

private:
    struct Contents {
        enum class State { Read, Missing, TooLarge, NotRegular, Unreadable } state;
        std::string bytes;
        int error = 0;
    };
    static Contents readBytes(const std::string& devicePath);
    static Outcome update(const std::string& devicePath, const std::function<void(PropertyList::Dictionary&)>& change);
};

} // namespace platform
