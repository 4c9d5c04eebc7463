#pragma once
// PreferenceDomain: the file behind a preference domain and the one way the pane's controls
// read and store values in it. A domain "a.b.c" is the device file
// /var/mobile/Library/Preferences/a.b.c.plist; a name that is empty or could leave that folder
// (a slash, a leading dot) has no file: it reads as empty and stores nothing.
//
// Reading takes the file afresh and answers its root dictionary, or an empty one when the file
// is missing, corrupt or holds no dictionary. Storing reads the file, sets the one key and
// replaces the file atomically, so a reader never sees a torn file and every other key stays,
// with the file's lock held throughout so that stores from other processes are never lost; a
// corrupt file is not merged: the store starts from an empty dictionary and the new file holds
// the stored key alone. A file that exists but cannot be read is not replaced.
#include <optional>
#include <string>
#include <string_view>

#include <foundation/PropertyList.h>
#include <foundation/PropertyListFile.h>

namespace prefixui {

class PreferenceDomain {
public:
    static std::optional<std::string> devicePath(std::string_view domain);
    static platform::PropertyList::Dictionary read(std::string_view domain);
    // The value under `key`, when the file holds one.
    static std::optional<platform::PropertyList> value(std::string_view domain, std::string_view key);
    // Fails, saying why, when the domain has no file, the file cannot be read or the file
    // system refused; the old file then stays.
    [[nodiscard]] static platform::Status store(std::string_view domain, std::string_view key, platform::PropertyList value);
};

} // namespace prefixui
