#pragma once
// PictureFile: a picture written whole or not at all, through platform::AtomicFile (a temporary
// file beside the target, synced and renamed over it), so pictures and every other file the
// platform replaces share one writer. open() checks the target before anything is drawn: a
// file name, not something that exists and is not a regular file (a folder, a FIFO, a device,
// a socket, or a link to one), in a folder where a file can be made. Until commit() the
// target is untouched and nothing is left on the disk; the bytes wait in memory. A special
// file is refused again just before the replace (it may have appeared meanwhile). Every
// failure is an Error whose message reads "cannot write TARGET: REASON".
#include <filesystem>
#include <string>
#include <string_view>

#include <foundation/Result.h>

namespace render {

class PictureFile {
public:
    [[nodiscard]] static platform::Result<PictureFile> open(std::filesystem::path target);
    // Writes `bytes` to `target` in one go.
    [[nodiscard]] static platform::Status write(const std::filesystem::path& target, std::string_view bytes);
    // "cannot write TARGET: REASON".
    [[nodiscard]] static platform::Error failure(const std::filesystem::path& target, const std::string& reason, int code = 0);

    const std::filesystem::path& target() const { return m_target; }
    void append(std::string_view bytes) { m_bytes.append(bytes); }
    // Replaces the target with what was appended; the PictureFile is spent afterwards.
    [[nodiscard]] platform::Status commit();

private:
    explicit PictureFile(std::filesystem::path target) : m_target(std::move(target)) {}

    std::filesystem::path m_target;
    std::string m_bytes;
};

} // namespace render
