#include "GifWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <gif_lib.h>

#include "Palette.h"

namespace sim {

namespace {

int writeBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* file = static_cast<render::PictureFile*>(gif->UserData);
    return std::fwrite(bytes, 1, static_cast<size_t>(length), file->stream()) == static_cast<size_t>(length) ? length : 0;
}

std::string gifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? text : "error " + std::to_string(code);
}

constexpr int kLongestDelay = 65535; // centiseconds a GIF frame can hold

} // namespace

GifWriter::GifWriter(const std::filesystem::path& target, int width, int height) : m_file(target), m_width(width), m_height(height)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        render::PictureFile::fail(target, "a GIF cannot be " + std::to_string(width) + " x " + std::to_string(height));
    int error = 0;
    m_gif = EGifOpen(&m_file, &writeBytes, &error);
    if (!m_gif)
        render::PictureFile::fail(target, gifError(error));
    EGifSetGifVersion(m_gif, true);
    GifColorType colours[Palette::kSize];
    for (int i = 0; i < Palette::kSize; ++i) {
        const Palette::Colour c = Palette::colour(i);
        colours[i] = {c.r, c.g, c.b};
    }
    ColorMapObject* map = GifMakeMapObject(Palette::kSize, colours);
    const int status = EGifPutScreenDesc(m_gif, width, height, 8, 0, map);
    GifFreeMapObject(map);
    check(status, "header");
    // Loop forever.
    static const GifByteType kLoop[3] = {1, 0, 0};
    check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE), "loop");
    check(EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0"), "loop");
    check(EGifPutExtensionBlock(m_gif, 3, kLoop), "loop");
    check(EGifPutExtensionTrailer(m_gif), "loop");
}

GifWriter::~GifWriter()
{
    if (m_gif) {
        int error = 0;
        EGifCloseFile(m_gif, &error); // the unfinished file goes with m_file
    }
}

void GifWriter::check(int status, const char* what)
{
    if (status != GIF_OK)
        render::PictureFile::fail(m_file.target(), std::string("GIF ") + what + ": " + gifError(m_gif ? m_gif->Error : 0));
}

GifWriter::Rect GifWriter::changedRect(const std::vector<uint8_t>& frame) const
{
    int x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* a = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        const uint8_t* b = m_canvas.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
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

void GifWriter::addFrame(const std::vector<uint8_t>& indices, int centiseconds)
{
    if (!m_gif)
        render::PictureFile::fail(m_file.target(), "already finished");
    if (indices.size() != static_cast<size_t>(m_width) * static_cast<size_t>(m_height))
        render::PictureFile::fail(m_file.target(), "a frame of the wrong size");
    centiseconds = std::clamp(centiseconds, 0, kLongestDelay);
    if (!m_hasPending) {
        m_canvas = indices;
        m_pending = {0, 0, m_width, m_height};
        m_pendingDelay = centiseconds;
        m_hasPending = true;
        return;
    }
    Rect changed = changedRect(indices);
    if (changed.w == 0 && m_pendingDelay + centiseconds <= kLongestDelay) {
        m_pendingDelay += centiseconds;
        return;
    }
    writePending();
    m_canvas = indices;
    m_pending = changed.w == 0 ? Rect{0, 0, 1, 1} : changed; // a still frame too long for one delay
    m_pendingDelay = centiseconds;
    m_hasPending = true;
}

void GifWriter::writePending()
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // later frames draw over this one
    control.UserInputFlag = false;
    control.DelayTime = m_pendingDelay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), "frame");
    check(EGifPutImageDesc(m_gif, m_pending.x, m_pending.y, m_pending.w, m_pending.h, false, nullptr), "frame");
    for (int y = m_pending.y; y < m_pending.y + m_pending.h; ++y) {
        auto* row = m_canvas.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(m_pending.x);
        check(EGifPutLine(m_gif, row, m_pending.w), "frame");
    }
    ++m_stored;
    m_hasPending = false;
}

void GifWriter::finish()
{
    if (!m_gif)
        render::PictureFile::fail(m_file.target(), "already finished");
    if (!m_hasPending)
        render::PictureFile::fail(m_file.target(), "no frames");
    writePending();
    int error = 0;
    GifFileType* gif = m_gif;
    m_gif = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        render::PictureFile::fail(m_file.target(), gifError(error));
    m_file.commit();
}

} // namespace sim
