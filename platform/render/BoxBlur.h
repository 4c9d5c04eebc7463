#pragma once
// BoxBlur: the cheap blur behind blur views, on premultiplied ARGB32 pixels. downsample takes
// the mean of each factor × factor block of a region (blocks reaching past the region repeat
// its last row or column); blur approximates a Gaussian of the given sigma by three box
// passes each way, edges clamped; wash lays a tint over it. Integer arithmetic throughout, so equal input gives equal
// bytes.
#include <cairo.h>

#include "Surface.h"

namespace render {

class BoxBlur {
public:
    // The region (x, y, w, h) of `source` (which it must lie within), reduced by `factor`
    // (1 to 16) to ceil(w / factor) × ceil(h / factor) pixels.
    static Surface downsample(cairo_surface_t* source, int x, int y, int w, int h, int factor);
    // Blurs in place; sigma in pixels of `image`. A sigma below 0.5 leaves it as it is.
    static void blur(Surface& image, double sigma);
    // Paints a grey (0 black to 1 white) at `alpha` over the whole image, in place.
    static void wash(Surface& image, double white, double alpha);
};

} // namespace render
