#include "BoxBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

namespace {

// Box widths whose three passes make a Gaussian of sigma (the usual construction: widths
// wl and wl + 2, as many of each as brings the variance closest).
std::array<int, 3> boxesFor(double sigma)
{
    constexpr int n = 3;
    double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    wl = std::max(wl, 1);
    int wu = wl + 2;
    double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> out{};
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t>(i)] = i < m ? wl : wu;
    return out;
}

// One box pass along a row of `count` pixels (4 bytes each), reading `in`, writing `out`.
void boxRow(const uint8_t* in, uint8_t* out, int count, int radius)
{
    const uint32_t inv = (1u << 24) / static_cast<uint32_t>(2 * radius + 1); // fixed-point 1 / width
    auto at = [&](int i) { return in + static_cast<std::ptrdiff_t>(std::clamp(i, 0, count - 1)) * 4; };
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += at(i)[c];
    for (int i = 0; i < count; ++i) {
        uint8_t* o = out + static_cast<std::ptrdiff_t>(i) * 4;
        for (int c = 0; c < 4; ++c)
            o[c] = static_cast<uint8_t>((sum[c] * inv + (1u << 23)) >> 24);
        const uint8_t* add = at(i + radius + 1);
        const uint8_t* sub = at(i - radius);
        for (int c = 0; c < 4; ++c)
            sum[c] = sum[c] + add[c] - sub[c];
    }
}

// One box pass down the columns of a w × h image, a whole row at a time (rows are contiguous,
// so this runs at memory speed where a pass down each column would not).
void boxColumns(const uint8_t* in, uint8_t* out, int w, int h, std::ptrdiff_t stride, int radius)
{
    const uint32_t inv = (1u << 24) / static_cast<uint32_t>(2 * radius + 1);
    const size_t n = static_cast<size_t>(w) * 4;
    auto row = [&](int y) { return in + static_cast<std::ptrdiff_t>(std::clamp(y, 0, h - 1)) * stride; };
    std::vector<uint32_t> sum(n, 0);
    for (int k = -radius; k <= radius; ++k) {
        const uint8_t* r = row(k);
        for (size_t i = 0; i < n; ++i)
            sum[i] += r[i];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * stride;
        for (size_t i = 0; i < n; ++i)
            o[i] = static_cast<uint8_t>((sum[i] * inv + (1u << 23)) >> 24);
        const uint8_t* add = row(y + radius + 1);
        const uint8_t* sub = row(y - radius);
        for (size_t i = 0; i < n; ++i)
            sum[i] = sum[i] + add[i] - sub[i];
    }
}

} // namespace

Surface BoxBlur::downsample(cairo_surface_t* source, int x, int y, int w, int h, int factor)
{
    factor = std::clamp(factor, 1, 16);
    const int sw = (w + factor - 1) / factor, sh = (h + factor - 1) / factor;
    Surface out = Surface::create(sw, sh);
    if (!out || !source)
        return out;
    cairo_surface_flush(source);
    const uint8_t* src = cairo_image_surface_get_data(source);
    const std::ptrdiff_t srcStride = cairo_image_surface_get_stride(source);
    uint8_t* dst = out.mutableData();
    const std::ptrdiff_t dstStride = out.stride();
    const uint32_t area = static_cast<uint32_t>(factor * factor);
    // (sum + area / 2) / area as a multiply: ceil(2^32 / area) gives the exact quotient for
    // every sum a block can reach (under 2^17), and a division per channel is the slowest step.
    const uint64_t reciprocal = ((uint64_t{1} << 32) + area - 1) / area;
    const int fullBlocks = w / factor; // blocks reaching past the region's right edge repeat its last column
    std::vector<uint16_t> columns(static_cast<size_t>(w) * 4); // at most 16 rows of 255
    for (int oy = 0; oy < sh; ++oy) {
        std::fill(columns.begin(), columns.end(), uint16_t{0});
        for (int k = 0; k < factor; ++k) {
            const int sy = y + std::min(oy * factor + k, h - 1);
            const uint8_t* row = src + sy * srcStride + static_cast<std::ptrdiff_t>(x) * 4;
            for (size_t i = 0; i < columns.size(); ++i)
                columns[i] = static_cast<uint16_t>(columns[i] + row[i]);
        }
        uint8_t* orow = dst + oy * dstStride;
        for (int ox = 0; ox < sw; ++ox) {
            uint32_t sum[4] = {0, 0, 0, 0};
            if (ox < fullBlocks) {
                const uint16_t* col = columns.data() + static_cast<size_t>(ox * factor) * 4;
                for (int k = 0; k < factor * 4; k += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += col[k + c];
            } else {
                for (int k = 0; k < factor; ++k) {
                    const size_t sx = static_cast<size_t>(std::min(ox * factor + k, w - 1)) * 4;
                    for (size_t c = 0; c < 4; ++c)
                        sum[c] += columns[sx + c];
                }
            }
            for (size_t c = 0; c < 4; ++c)
                orow[static_cast<size_t>(ox) * 4 + c] = static_cast<uint8_t>(((sum[c] + area / 2) * reciprocal) >> 32);
        }
    }
    out.markDirty();
    return out;
}

void BoxBlur::blur(Surface& image, double sigma)
{
    if (!image || !(sigma >= 0.5) || !std::isfinite(sigma))
        return;
    const int w = image.width(), h = image.height();
    const std::ptrdiff_t stride = image.stride();
    uint8_t* data = image.mutableData();
    std::vector<uint8_t> scratch(static_cast<size_t>(stride) * static_cast<size_t>(h));
    uint8_t* tmp = scratch.data();
    for (int box : boxesFor(std::min(sigma, 200.0))) {
        const int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        for (int yy = 0; yy < h; ++yy)
            boxRow(data + yy * stride, tmp + yy * stride, w, radius);
        boxColumns(tmp, data, w, h, stride, radius);
    }
    image.markDirty();
}

void BoxBlur::wash(Surface& image, double white, double alpha)
{
    if (!image || !(alpha > 0))
        return;
    const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    const uint32_t grey = static_cast<uint32_t>(std::lround(std::clamp(white, 0.0, 1.0) * static_cast<double>(a))); // premultiplied
    const int w = image.width(), h = image.height();
    uint8_t* data = image.mutableData();
    for (int yy = 0; yy < h; ++yy) {
        uint8_t* row = data + static_cast<std::ptrdiff_t>(yy) * image.stride();
        for (int i = 0; i < w * 4; ++i) {
            // Blue, green and red take the grey; the fourth byte, alpha, takes the wash's alpha.
            const uint32_t over = (i & 3) == 3 ? a : grey;
            row[i] = static_cast<uint8_t>(over + (row[i] * (255 - a) + 127) / 255);
        }
    }
    image.markDirty();
}

} // namespace render
