#pragma once
// AtomicFile: replaces a file so that a reader sees either the old contents or the new, never
// a mixture. The new contents go to a temporary file beside the target (".NAME.XXXXXX"), are
// flushed to the disk, and are renamed over the target; on any failure the temporary file is
// removed, the target is left as it was and the failure carries the errno, and a crash at any point leaves
// one whole file. The replacement keeps the old file's permission bits (a new file gets
// rw-r--r--). A target that exists and is not a regular file (a folder, a FIFO, a device, a
// socket, or a link to one) is never replaced (EINVAL, or EISDIR for a folder).
//
// A writer killed between making its temporary file and the rename leaves that file behind;
// each replace removes temporary files of its own target's pattern that were last changed
// more than a minute ago, and nothing else.
#include <filesystem>
#include <string_view>

#include "Result.h"

namespace platform {

class AtomicFile {
public:
    // The file and then its folder are synced, so the new contents and the rename both survive
    // a crash once this answers.
    [[nodiscard]] static Status replace(const std::filesystem::path& target, std::string_view contents);

    // How old a left-over temporary file must be before a later replace removes it.
    static constexpr int kStaleSeconds = 60;
};

} // namespace platform
