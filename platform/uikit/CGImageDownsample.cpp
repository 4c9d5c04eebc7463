#include "CGImageDownsample.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace uikit {

namespace {

// Along one axis, the source pixels that one output pixel covers and how much of each. The
// unit is chosen so that every weight is a whole number: a source pixel is `out` units long,
// an output pixel `in` units; fully covered pixels weigh `inner`, the two ends less.
struct Span {
    int first, last; // inclusive
    uint64_t wFirst, wLast;
};
struct Axis {
    std::vector<Span> spans;
    uint64_t inner = 1;
    uint64_t total = 1; // the sum of one span's weights
};

Axis planAxis(int in, int out)
{
    Axis a;
    a.spans.resize(static_cast<size_t>(out));
    if (in == out) {
        for (int j = 0; j < out; ++j)
            a.spans[static_cast<size_t>(j)] = {j, j, 1, 1};
        return a;
    }
    const auto uin = static_cast<uint64_t>(in), uout = static_cast<uint64_t>(out);
    a.inner = uout;
    a.total = uin;
    for (uint64_t j = 0; j < uout; ++j) {
        const uint64_t lo = j * uin, hi = (j + 1) * uin;
        const uint64_t first = lo / uout, last = (hi - 1) / uout;
        a.spans[j] = {static_cast<int>(first), static_cast<int>(last), std::min((first + 1) * uout, hi) - lo,
                      hi - std::max(last * uout, lo)};
    }
    return a;
}

// Channel sums of a run of pixels, two channels to a 32-bit word in 16-bit lanes; a lane
// holds 256 bytes' worth before it has to be emptied into the wide totals. Whole blocks of
// 256 have a fixed trip count, which lets the compiler vectorise them.
template <int N>
void addBlock(const uint32_t* p, uint32_t& blueRed, uint32_t& greenAlpha)
{
    uint32_t br = 0, ga = 0;
    for (int i = 0; i < N; ++i) {
        br += p[i] & 0x00ff00ffu;
        ga += (p[i] >> 8) & 0x00ff00ffu;
    }
    blueRed = br;
    greenAlpha = ga;
}

void addRun(const uint32_t* p, int n, uint64_t sum[4])
{
    auto empty = [&](uint32_t blueRed, uint32_t greenAlpha) {
        sum[0] += blueRed & 0xffffu;
        sum[1] += greenAlpha & 0xffffu;
        sum[2] += blueRed >> 16;
        sum[3] += greenAlpha >> 16;
    };
    for (; n >= 256; p += 256, n -= 256) {
        uint32_t br = 0, ga = 0;
        addBlock<256>(p, br, ga);
        empty(br, ga);
    }
    uint32_t blueRed = 0, greenAlpha = 0;
    for (; n >= 16; p += 16, n -= 16) {
        uint32_t br = 0, ga = 0;
        addBlock<16>(p, br, ga);
        blueRed += br, greenAlpha += ga; // fewer than 256 pixels in all: no lane overflows
    }
    for (; n > 0; ++p, --n) {
        blueRed += *p & 0x00ff00ffu;
        greenAlpha += (*p >> 8) & 0x00ff00ffu;
    }
    empty(blueRed, greenAlpha);
}

void addWeighted(uint32_t px, uint64_t w, uint64_t* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] += w * ((px >> (8 * c)) & 0xffu);
}

// Weighted sums of one source row into row[j * 4 + channel].
void sumRow(const uint32_t* src, const Axis& x, uint32_t forcedAlpha, std::vector<uint64_t>& row)
{
    std::fill(row.begin(), row.end(), 0);
    for (size_t j = 0; j < x.spans.size(); ++j) {
        const Span& s = x.spans[j];
        uint64_t* out = &row[j * 4];
        addWeighted(src[s.first] | forcedAlpha, s.wFirst, out);
        if (s.last == s.first)
            continue;
        addWeighted(src[s.last] | forcedAlpha, s.wLast, out);
        if (s.last - s.first > 1) {
            uint64_t inner[4] = {0, 0, 0, 0};
            addRun(src + s.first + 1, s.last - s.first - 1, inner);
            if (forcedAlpha)
                inner[3] = 255u * static_cast<uint64_t>(s.last - s.first - 1);
            for (int c = 0; c < 4; ++c)
                out[c] += x.inner * inner[c];
        }
    }
}

} // namespace

cairo_surface_t* downsampleByAreaAverage(cairo_surface_t* source, int width, int height)
{
    if (!source || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(source);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return nullptr;
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    if (width < 1 || height < 1 || width > sw || height > sh)
        return nullptr;
    cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(result) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(result);
        return nullptr;
    }

    cairo_surface_flush(source);
    const unsigned char* sdata = cairo_image_surface_get_data(source);
    const auto sstride = static_cast<size_t>(cairo_image_surface_get_stride(source));
    unsigned char* ddata = cairo_image_surface_get_data(result);
    const auto dstride = static_cast<size_t>(cairo_image_surface_get_stride(result));
    // RGB24 leaves its top byte undefined; such pixels are opaque.
    const uint32_t forcedAlpha = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0u;

    const Axis x = planAxis(sw, width), y = planAxis(sh, height);
    const uint64_t total = x.total * y.total;
    std::vector<uint64_t> row(static_cast<size_t>(width) * 4), acc(row.size());
    for (size_t i = 0; i < y.spans.size(); ++i) {
        const Span& s = y.spans[i];
        std::fill(acc.begin(), acc.end(), 0);
        for (int r = s.first; r <= s.last; ++r) {
            const uint64_t w = r == s.first ? s.wFirst : r == s.last ? s.wLast : y.inner;
            sumRow(reinterpret_cast<const uint32_t*>(sdata + static_cast<size_t>(r) * sstride), x, forcedAlpha, row);
            for (size_t k = 0; k < acc.size(); ++k)
                acc[k] += w * row[k];
        }
        auto* out = reinterpret_cast<uint32_t*>(ddata + i * dstride);
        for (size_t j = 0; j < static_cast<size_t>(width); ++j) {
            uint32_t px = 0;
            for (size_t c = 0; c < 4; ++c)
                px |= static_cast<uint32_t>((acc[j * 4 + c] + total / 2) / total) << (8 * c);
            out[j] = px;
        }
    }
    cairo_surface_mark_dirty(result);
    return result;
}

} // namespace uikit
