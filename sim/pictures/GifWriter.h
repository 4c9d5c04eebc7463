#pragma once
// GifWriter: an animated GIF written as frames arrive, looping forever, in the fixed Palette.
// A frame equal to the one before only lengthens that one's delay; otherwise only the
// rectangle that changed is stored (drawn over the previous frame, which stays). The file is
// written beside its target and renamed over it by finish(); a writer destroyed before then
// leaves nothing behind. Failures throw std::runtime_error naming the target.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <render/PictureFile.h>

struct GifFileType;

namespace sim {

class GifWriter {
public:
    // Throws at once when the target cannot be written.
    GifWriter(const std::filesystem::path& target, int width, int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // One frame of width × height palette indices, shown for `centiseconds`.
    void addFrame(const std::vector<uint8_t>& indices, int centiseconds);
    void finish();
    // Frames stored in the file so far (equal frames count once).
    size_t storedFrames() const { return m_stored; }

private:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Rect changedRect(const std::vector<uint8_t>& frame) const;
    void writePending();
    void check(int status, const char* what);

    render::PictureFile m_file;
    int m_width, m_height;
    GifFileType* m_gif = nullptr;
    std::vector<uint8_t> m_canvas; // what the file shows once the pending frame is written
    bool m_hasPending = false;
    Rect m_pending;
    int m_pendingDelay = 0;
    size_t m_stored = 0;
};

} // namespace sim
