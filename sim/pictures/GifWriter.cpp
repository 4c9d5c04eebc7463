/*
 * Builds an animated GIF in memory through giflib, holding one frame back so that its delay can
 * still grow. open() makes the writer and start() emits the header, the global palette and the
 * loop block; addFrame() then compares each picture with m_canvas and writes the held frame only
 * once a different one arrives or the delay is full. finish() writes the last held frame, closes
 * the encoder and commits m_file. giflib's output reaches m_file through writeBytes(), and check()
 * turns its status codes into failures naming the target.
 */
#include "GifWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gif_lib.h>

#include "Palette.h"

namespace sim {

namespace {

std::string gifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? text : "error " + std::to_string(code);
}

constexpr int kLongestDelay = 65535; // centiseconds a GIF frame can hold

} // namespace

int GifWriter::writeBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    // UserData is the writer that start() gave to EGifOpen. Returning the full length tells giflib
    // that every byte was taken; another count would be a write error.
    static_cast<GifWriter*>(gif->UserData)->m_file.append({reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)});
    return length;
}

GifWriter::GifWriter(render::PictureFile file, int width, int height) : m_file(std::move(file)), m_width(width), m_height(height) {}

platform::Result<std::unique_ptr<GifWriter>> GifWriter::open(render::PictureFile file, int width, int height)
{
    // GIF stores width and height in 16-bit fields, so 65535 is the longest side that fits.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return render::PictureFile::failure(file.target(), "a GIF cannot be " + std::to_string(width) + " x " + std::to_string(height));
    std::unique_ptr<GifWriter> writer(new GifWriter(std::move(file), width, height));
    DW_TRY(writer->start());
    return writer;
}

platform::Status GifWriter::start()
{
    int error = 0;
    m_gif = EGifOpen(this, &writeBytes, &error);
    if (!m_gif)
        return render::PictureFile::failure(m_file.target(), gifError(error));
    // Must precede the screen descriptor, which writes the signature: the loop and delay
    // extensions belong to GIF89a.
    EGifSetGifVersion(m_gif, true);
    GifColorType colours[Palette::kSize];
    for (int i = 0; i < Palette::kSize; ++i) {
        const Palette::Colour c = Palette::colour(i);
        colours[i] = {c.r, c.g, c.b};
    }
    ColorMapObject* map = GifMakeMapObject(Palette::kSize, colours);
    const int status = EGifPutScreenDesc(m_gif, m_width, m_height, 8, 0, map);
    // Freed before the status is checked, so a failed header does not leak it; the encoder holds
    // its own copy.
    GifFreeMapObject(map);
    DW_TRY(check(status, "header"));
    // Loop forever.
    static const GifByteType kLoop[3] = {1, 0, 0};
    DW_TRY(check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE), "loop"));
    DW_TRY(check(EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0"), "loop"));
    DW_TRY(check(EGifPutExtensionBlock(m_gif, 3, kLoop), "loop"));
    return check(EGifPutExtensionTrailer(m_gif), "loop");
}

GifWriter::~GifWriter()
{
    if (m_gif) {
        int error = 0;
        EGifCloseFile(m_gif, &error); // the unfinished bytes go with m_file, never written
    }
}

platform::Status GifWriter::check(int status, const char* what) const
{
    if (status != GIF_OK)
        return render::PictureFile::failure(m_file.target(), std::string("GIF ") + what + ": " + gifError(m_gif ? m_gif->Error : 0));
    return {};
}

GifWriter::Rect GifWriter::changedRect(const std::vector<uint8_t>& frame) const
{
    int x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* a = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        const uint8_t* b = m_canvas.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        // Equal rows are skipped, so in the rows that remain both scans below must stop at a
        // differing pixel and need no bounds check. With changes at columns 2 and 5 of row 7
        // alone, the result is {2, 7, 4, 1}.
        if (std::memcmp(a, b, static_cast<size_t>(m_width)) == 0)
            continue;
        y0 = std::min(y0, y), y1 = y;
        int left = 0, right = m_width - 1;
        while (a[left] == b[left])
            ++left;
        while (a[right] == b[right])
            --right;
        x0 = std::min(x0, left), x1 = std::max(x1, right);
    }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

platform::Status GifWriter::addFrame(std::vector<uint8_t> indices, int centiseconds)
{
    if (!m_gif)
        return render::PictureFile::failure(m_file.target(), "already finished");
    if (indices.size() != static_cast<size_t>(m_width) * static_cast<size_t>(m_height))
        return render::PictureFile::failure(m_file.target(), "a frame of the wrong size");
    centiseconds = std::clamp(centiseconds, 0, kLongestDelay);
    if (!m_hasPending) {
        m_canvas = std::move(indices);
        m_pending = {0, 0, m_width, m_height};
        m_pendingDelay = centiseconds;
        m_hasPending = true;
        return {};
    }
    Rect changed = changedRect(indices);
    // An equal frame is folded into the held one while the sum fits: 65530 + 10 is 65540, over the
    // limit, so the held frame is written and a new one starts with delay 10.
    if (changed.w == 0 && m_pendingDelay + centiseconds <= kLongestDelay) {
        m_pendingDelay += centiseconds;
        return {};
    }
    // The old canvas is needed twice, by changedRect() above and by writePending() for its pixels,
    // so it is replaced only after both.
    DW_TRY(writePending());
    m_canvas = std::move(indices);
    m_pending = changed.w == 0 ? Rect{0, 0, 1, 1} : changed; // a still frame too long for one delay
    m_pendingDelay = centiseconds;
    m_hasPending = true;
    return {};
}

platform::Status GifWriter::writePending()
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // later frames draw over this one
    control.UserInputFlag = false;
    control.DelayTime = m_pendingDelay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    DW_TRY(check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), "frame"));
    DW_TRY(check(EGifPutImageDesc(m_gif, m_pending.x, m_pending.y, m_pending.w, m_pending.h, false, nullptr), "frame"));
    for (int y = m_pending.y; y < m_pending.y + m_pending.h; ++y) {
        auto* row = m_canvas.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(m_pending.x);
        DW_TRY(check(EGifPutLine(m_gif, row, m_pending.w), "frame"));
    }
    ++m_stored;
    m_hasPending = false;
    return {};
}

platform::Status GifWriter::finish()
{
    if (!m_gif)
        return render::PictureFile::failure(m_file.target(), "already finished");
    if (!m_hasPending)
        return render::PictureFile::failure(m_file.target(), "no frames");
    DW_TRY(writePending());
    int error = 0;
    GifFileType* gif = m_gif;
    // Cleared before closing, so the destructor does not close the encoder again and later calls
    // report that the writer is finished.
    m_gif = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        return render::PictureFile::failure(m_file.target(), gifError(error));
    return m_file.commit();
}

} // namespace sim
