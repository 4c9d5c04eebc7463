#pragma once
// Palette: the fixed 256 colours animated pictures are reduced to: a 6 × 6 × 6 cube (levels
// 0, 51, ..., 255 a channel; indices 0 to 215, red slowest) and 40 greys between its own
// (indices 216 to 255). Colours off the cube are spread by a 4 × 4 ordered dither, so flat
// areas stay flat, colours on the cube stay exactly themselves, and equal pictures give equal
// indices. Colours whose channels are within a grey step of each other take the closest grey
// when that is nearer than the cube; anything with more of a hue keeps it, dithered.
#include <cstdint>
#include <vector>

#include <render/Surface.h>

namespace sim {

class Palette {
public:
    static constexpr int kSize = 256;
    struct Colour {
        uint8_t r, g, b;
    };
    static Colour colour(int index);

    // One index per pixel of an opaque ARGB32 picture, rows top to bottom.
    static std::vector<uint8_t> quantise(const render::Surface& picture);
};

} // namespace sim
