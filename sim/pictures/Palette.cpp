#include "Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr int kGreys = 40;
// Channels at most this far apart read as grey: about one step between the palette's greys, so
// a grey pixel is no further from its colour than the grey next to it. A colour with more of a
// hue than that (a dimmed wallpaper, a faint tinted label) is dithered in the cube instead:
// taken as grey it would lose its hue and stand out as a flat patch among dithered neighbours.
constexpr int kGreySpread = 6;

int greyLevel(int i) { return static_cast<int>(std::lround((i + 1) * 255.0 / (kGreys + 1))); }

// Bayer thresholds, centred on zero, in 1/16ths of a cube step.
constexpr int kBayer[4][4] = {{-8, 0, -6, 2}, {4, -4, 6, -2}, {-5, 3, -7, 1}, {7, -1, 5, -3}};

struct Tables {
    std::array<uint8_t, 256> nearestGrey{}; // value -> index of the closest of the 40 greys
    Tables()
    {
        for (int v = 0; v < 256; ++v) {
            int best = 0;
            for (int i = 1; i < kGreys; ++i)
                if (std::abs(greyLevel(i) - v) < std::abs(greyLevel(best) - v))
                    best = i;
            nearestGrey[static_cast<size_t>(v)] = static_cast<uint8_t>(best);
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

int cubeLevel(int v, int threshold)
{
    // 51 a step; the threshold moves the rounding point by up to half a step either way.
    const int shifted = v * 16 + threshold * 51;
    const int level = (shifted + 51 * 8) / (51 * 16);
    return level < 0 ? 0 : level > 5 ? 5 : level;
}

int distance(Palette::Colour a, int r, int g, int b)
{
    const int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return dr * dr + dg * dg + db * db;
}

} // namespace

Palette::Colour Palette::colour(int index)
{
    if (index < 216)
        return {static_cast<uint8_t>(index / 36 * 51), static_cast<uint8_t>(index / 6 % 6 * 51), static_cast<uint8_t>(index % 6 * 51)};
    const auto g = static_cast<uint8_t>(greyLevel(index - 216));
    return {g, g, g};
}

std::vector<uint8_t> Palette::quantise(const render::Surface& picture)
{
    const int w = picture.width(), h = picture.height();
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    const uint8_t* data = picture.data();
    const Tables& t = tables();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * picture.stride();
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff), b = static_cast<int>(p & 0xff);
            const int threshold = kBayer[y & 3][x & 3];
            const int cube = cubeLevel(r, threshold) * 36 + cubeLevel(g, threshold) * 6 + cubeLevel(b, threshold);
            int index = cube;
            const int spread = std::max({r, g, b}) - std::min({r, g, b});
            if (spread <= kGreySpread) {
                const int grey = 216 + t.nearestGrey[static_cast<size_t>((r + g + b) / 3)];
                const int cubeError = distance(colour(cubeLevel(r, 0) * 36 + cubeLevel(g, 0) * 6 + cubeLevel(b, 0)), r, g, b);
                if (distance(colour(grey), r, g, b) < cubeError)
                    index = grey;
            }
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = static_cast<uint8_t>(index);
        }
    }
    return out;
}

} // namespace sim
