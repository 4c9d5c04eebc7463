#pragma once
// PngEncoder: an ARGB32 cairo image surface as PNG bytes: 8-bit RGB when every pixel is
// opaque, RGBA (un-premultiplied) otherwise, converted a row at a time into one row buffer.
// Equal pixels give equal bytes (no time stamp or other varying chunk is written), on any
// thread: an encoding keeps no state between calls, so frames can be encoded side by side. An
// empty or unusable surface, or one too large for a PNG chunk, is an Error saying so.
#include <string>

#include <cairo.h>

#include <foundation/Result.h>

namespace render {

class PngEncoder {
public:
    // How hard the compressor works: the fastest setting suits frame sequences, the smallest pictures
    // that are written once (snapshots, contact sheets).
    enum class Effort {
        Fastest,
        Balanced,
        Smallest,
    };

    [[nodiscard]] static platform::Result<std::string> encode(cairo_surface_t* surface, Effort effort = Effort::Balanced);
};

} // namespace render
