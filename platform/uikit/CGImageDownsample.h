#pragma once
// Area-average reduction of premultiplied ARGB32 pixels: each pixel of the result is the
// exact mean of the source area it covers (partly covered source pixels count by their
// covered fraction), rounded to the nearest byte. All four channels use the same weights,
// so a result stays validly premultiplied. This is what lets medium and high interpolation
// average when an image is drawn far smaller than it is; cairo's own filters look at no more
// than 16 source pixels across.
#include <cairo.h>

namespace uikit {

// A new ARGB32 surface of width × height (each from 1 up to the source's own size), or null
// when the sizes are out of range or the source is not an ARGB32 image surface.
cairo_surface_t* downsampleByAreaAverage(cairo_surface_t* source, int width, int height);

} // namespace uikit
