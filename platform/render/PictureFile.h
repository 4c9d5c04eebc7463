#pragma once
// PictureFile: a file written whole or not at all. The bytes go to a temporary file beside the
// target (".NAME.XXXXXX"), which commit() renames over the target; until then the target is
// untouched, and a PictureFile destroyed without commit removes its temporary file. A target
// that exists and is not a regular file (a folder, a FIFO, a device, a socket, or a link to
// one) is refused, when the PictureFile is made and again just before the rename. Every
// failure throws std::runtime_error naming the target and the reason.
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace render {

class PictureFile {
public:
    explicit PictureFile(std::filesystem::path target);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Writes `bytes` to `target` in one go.
    static void write(const std::filesystem::path& target, std::string_view bytes);

    const std::filesystem::path& target() const { return m_target; }
    // The open temporary file, for writers that stream (null once committed).
    std::FILE* stream() const { return m_file; }
    void append(std::string_view bytes);
    void commit();

    [[noreturn]] static void fail(const std::filesystem::path& target, const std::string& reason);

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::FILE* m_file = nullptr;
};

} // namespace render
