#pragma once
// AtomicFile: replaces a file so that a reader sees either the old contents or the new, never
// a mixture. The new contents go to a temporary file beside the target, are flushed to the
// disk, and are renamed over the target; on any failure the temporary file is removed and the
// target is left as it was, and a crash at any point leaves one whole file. The replacement
// keeps the old file's permission bits (a new file gets rw-r--r--).
#include <filesystem>
#include <string_view>

namespace platform {

class AtomicFile {
public:
    static bool replace(const std::filesystem::path& target, std::string_view contents);
};

} // namespace platform
