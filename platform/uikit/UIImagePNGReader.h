#pragma once
// Decoding of PNG files into premultiplied ARGB32 cairo surfaces. Every colour type, bit
// depth and interlacing that PNG allows is read (16-bit samples rounded to 8, palettes and
// grey expanded, transparency chunks turned into alpha; no gamma correction). Anything that
// is not one complete, well-formed PNG with at most CGContext::kMaxPixels pixels gives null:
// a short read anywhere up to the end chunk, a bad signature or checksum of a critical chunk,
// corrupt compressed data, a declared size over the cap (refused before any pixel memory is
// taken). Nothing is printed.
#include <cstdio>

#include <cairo.h>

namespace uikit {

// Reads from the current position of `file` to the end chunk. The caller keeps the file.
cairo_surface_t* readPNG(std::FILE* file);

} // namespace uikit
