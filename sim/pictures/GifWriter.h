#pragma once
// GifWriter: an animated GIF made as frames arrive, looping forever, in the fixed Palette.
// A frame equal to the one before only lengthens that one's delay; otherwise only the
// rectangle that changed is stored (drawn over the previous frame, which stays). The bytes
// wait in memory and finish() writes the file whole; a writer destroyed before then leaves
// nothing behind. Failures are Errors naming the target.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <foundation/Result.h>
#include <render/PictureFile.h>

struct GifFileType;

namespace sim {

class GifWriter {
public:
    // A GIF of width × height pixels for `file` (checked already by its open()).
    [[nodiscard]] static platform::Result<std::unique_ptr<GifWriter>> open(render::PictureFile file, int width, int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // One frame of width × height palette indices, shown for `centiseconds`.
    [[nodiscard]] platform::Status addFrame(std::vector<uint8_t> indices, int centiseconds);
    [[nodiscard]] platform::Status finish();
    // Frames stored in the file so far (equal frames count once).
    size_t storedFrames() const { return m_stored; }

private:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    GifWriter(render::PictureFile file, int width, int height);
    platform::Status start();
    Rect changedRect(const std::vector<uint8_t>& frame) const;
    platform::Status writePending();
    platform::Status check(int status, const char* what) const;
    static int writeBytes(GifFileType* gif, const unsigned char* bytes, int length);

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
