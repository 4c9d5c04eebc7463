#pragma once
// BlurCache: blurred backdrops kept from one frame to the next. A blur is found again only for
// the same place, the same blur and byte for byte the same downsampled pixels behind it, so
// what it gives is exactly what blurring them again would give: a blur over a backdrop that
// does not move costs its downsampling and one plain copy. Entries that a frame did not use
// are dropped when it ends, so the cache holds at most what one frame shows.
#include <vector>

#include "Surface.h"

namespace render {

class BlurCache {
public:
    struct Key {
        int x0, y0, x1, y1; // the device pixels sampled
        int factor;
        double sigma, white, alpha;
        int bx0, by0, bx1, by1; // the device pixels the picture covers
        bool operator==(const Key&) const = default;
    };

    // The picture kept for `key` over `behind` (the downsampled backdrop), or null.
    cairo_surface_t* find(const Key& key, const Surface& behind);
    // A surface for the picture of `key` over `behind`, to be drawn now and found again later:
    // the one kept for the same key when there is one (no new memory), else a new one.
    cairo_surface_t* keep(const Key& key, const Surface& behind);
    // Drops what was not used since the last call.
    void endFrame();

private:
    struct Entry {
        Key key;
        std::vector<uint8_t> behind;
        Surface picture;
        bool used = true;
    };
    static std::vector<uint8_t> bytesOf(const Surface& s);
    std::vector<Entry> m_entries;
};

} // namespace render
