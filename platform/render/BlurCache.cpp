/*
 * Stores finished blur pictures beside a copy of the pixels they were made from. A caller tries
 * find, on a miss calls keep and draws into the surface it returns, and calls endFrame once per
 * frame. The cache owns the surfaces, so a returned pointer must not be used after its entry is
 * dropped.
 */
#include "BlurCache.h"

#include <cstddef>
#include <cstring>

namespace render {

std::vector<uint8_t> BlurCache::bytesOf(const Surface& s)
{
    const int w = s.width(), h = s.height(), stride = s.stride();
    const uint8_t* data = s.data();
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * 4 * static_cast<size_t>(h));
    // Rows are packed without the stride's padding, whose bytes are not picture content and could
    // make equal pictures compare as different.
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4, data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<size_t>(w) * 4);
    return bytes;
}

cairo_surface_t* BlurCache::find(const Key& key, const Surface& behind)
{
    const int w = behind.width(), h = behind.height(), stride = behind.stride();
    const uint8_t* data = behind.data();
    const size_t row = static_cast<size_t>(w) * 4;
    for (Entry& e : m_entries) {
        // The size must match before the rows are compared, since memcmp reads that many bytes
        // from the stored copy.
        if (!(e.key == key) || e.behind.size() != row * static_cast<size_t>(h))
            continue;
        bool same = true;
        for (int y = 0; same && y < h; ++y)
            same = std::memcmp(e.behind.data() + static_cast<size_t>(y) * row, data + static_cast<std::ptrdiff_t>(y) * stride, row) == 0;
        if (same) {
            e.used = true;
            return e.picture.get();
        }
    }
    return nullptr;
}

cairo_surface_t* BlurCache::keep(const Key& key, const Surface& behind)
{
    for (Entry& e : m_entries)
        if (e.key == key) {
            // The surface still holds the old picture while the entry already describes the new
            // pixels, so the caller must redraw it before the next find.
            e.behind = bytesOf(behind);
            e.used = true;
            return e.picture.get();
        }
    Surface picture = Surface::create(key.bx1 - key.bx0, key.by1 - key.by0);
    if (!picture)
        return nullptr;
    m_entries.push_back({key, bytesOf(behind), std::move(picture), true});
    return m_entries.back().picture.get();
}

void BlurCache::endFrame()
{
    std::erase_if(m_entries, [](const Entry& e) { return !e.used; });
    for (Entry& e : m_entries)
        e.used = false;
}

} // namespace render
