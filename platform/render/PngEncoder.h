#pragma once
// PngEncoder: an ARGB32 cairo image surface as PNG bytes: 8-bit RGB when every pixel is
// opaque, RGBA (un-premultiplied) otherwise. Equal pixels give equal bytes (no time stamp or
// other varying chunk is written). Throws std::runtime_error for an empty or unusable surface.
#include <string>

#include <cairo.h>

namespace render {

class PngEncoder {
public:
    // zlib level: 1 is fastest (frame sequences), 9 smallest.
    static std::string encode(cairo_surface_t* surface, int compressionLevel = 3);
};

} // namespace render
