#pragma once
// ScaledImageCache: images resampled down to the device pixels they cover, kept from one frame
// to the next. Shrinking an image smoothly averages every source pixel under each device pixel,
// which for a large image drawn small (an icon, a glyph-like symbol) costs far more than the rest
// of its drawing; a frame that shows it at the same place and size again finds the picture
// here. An entry is found only for the same source surface (held alive by the entry, so its
// address cannot come back as another image) under exactly the same matrices and rectangle,
// so a picture drawn from the cache is the same on every frame, whether it was just made or
// found. Entries that a frame did not use are dropped when it ends.
#include <cstddef>
#include <vector>

#include <cairo.h>

#include <uikit/CGGeometry.h>

#include "Surface.h"

namespace render {

class ScaledImageCache {
public:
    struct Key {
        cairo_surface_t* source = nullptr;
        cairo_matrix_t toImage{};           // user space to image pixels
        cairo_matrix_t ctm{};               // user space to device pixels
        CGRect shown{};                     // the part of user space it covers
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the device pixels the picture covers
        bool operator==(const Key& other) const;
    };

    ScaledImageCache() = default;
    ~ScaledImageCache();
    ScaledImageCache(const ScaledImageCache&) = delete;
    ScaledImageCache& operator=(const ScaledImageCache&) = delete;

    // The picture for `key`, made by `draw` into a new transparent surface of the key's box
    // (whose device pixel (0, 0) is the box's corner) when none is kept; null when no surface
    // can be made.
    template <typename Draw>
    cairo_surface_t* find(const Key& key, Draw&& draw)
    {
        if (cairo_surface_t* kept = lookUp(key))
            return kept;
        Surface picture = Surface::create(key.x1 - key.x0, key.y1 - key.y0);
        if (!picture)
            return nullptr;
        draw(picture.get());
        cairo_surface_flush(picture.get());
        return keep(key, std::move(picture));
    }
    // Drops what was not used since the last call.
    void endFrame();
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        Key key;
        Surface picture;
        bool used = true;
    };
    cairo_surface_t* lookUp(const Key& key);
    cairo_surface_t* keep(const Key& key, Surface picture);
    static void release(Entry& entry);
    std::vector<Entry> m_entries;
};

} // namespace render
