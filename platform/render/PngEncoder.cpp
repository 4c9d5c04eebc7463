#include "PngEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <libdeflate.h>

namespace render {

namespace {

// One row of premultiplied native-endian ARGB32 pixels as straight RGBA bytes.
void straightRow(const uint8_t* in, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, in + static_cast<std::ptrdiff_t>(x) * 4, 4);
        const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
        out[0] = straight(r), out[1] = straight(g), out[2] = straight(b), out[3] = static_cast<uint8_t>(a);
        out += 4;
    }
}

// One row as PNG's "up" filter gives it in RGB: its filter byte, then each channel less the one
// of the pixel above (of nothing, on the first row), modulo 256. False when a pixel of the row
// is not opaque: the row needs its alpha.
bool filterOpaqueRow(const uint8_t* in, const uint8_t* above, uint8_t* out, int width)
{
    // ARGB32 words lie in memory as blue, green, red, alpha on this (little-endian) machine.
    static_assert(std::endian::native == std::endian::little);
    *out++ = 2; // up
    const auto n = static_cast<size_t>(width);
    uint8_t alpha = 0xff;
    if (!above) {
        for (size_t x = 0; x < n; ++x) {
            out[3 * x] = in[4 * x + 2], out[3 * x + 1] = in[4 * x + 1], out[3 * x + 2] = in[4 * x];
            alpha &= in[4 * x + 3];
        }
        return alpha == 0xff;
    }
    for (size_t x = 0; x < n; ++x) {
        out[3 * x] = static_cast<uint8_t>(in[4 * x + 2] - above[4 * x + 2]);
        out[3 * x + 1] = static_cast<uint8_t>(in[4 * x + 1] - above[4 * x + 1]);
        out[3 * x + 2] = static_cast<uint8_t>(in[4 * x] - above[4 * x]);
        alpha &= in[4 * x + 3];
    }
    return alpha == 0xff;
}

// Screens are mostly runs of equal pixels and vertical gradients: every row is stored as its
// difference from the row above (PNG's "up" filter), then deflated. Measured on frames of the
// examples at 1125 x 2436, per frame on one core, against zlib matching runs only at level 1
// (10.5 ms of deflating, 62 KB): libdeflate's level 2 takes 9.9 ms for 45 KB (its level 1 is
// slower here, 21 ms), level 6 10.6 ms for 44 KB, level 9 23 ms for 44 KB (zlib's level 6,
// 27 ms for 46 KB); its checksums take half the time of zlib's.
int levelFor(PngEncoder::Effort effort)
{
    switch (effort) {
    case PngEncoder::Effort::Fastest:
        return 2;
    case PngEncoder::Effort::Balanced:
        return 6;
    case PngEncoder::Effort::Smallest:
        return 9;
    }
    return 6;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per level and thread, made on first use: a frame sequence encodes on a few
// worker threads, each keeping its tables from frame to frame.
libdeflate_compressor* compressorFor(PngEncoder::Effort effort)
{
    thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 3> kept;
    auto& c = kept[static_cast<size_t>(effort)];
    if (!c)
        c.reset(libdeflate_alloc_compressor(levelFor(effort)));
    return c.get();
}

void putBigEndian(std::string& out, size_t at, uint32_t v)
{
    out[at] = static_cast<char>(v >> 24), out[at + 1] = static_cast<char>(v >> 16), out[at + 2] = static_cast<char>(v >> 8),
    out[at + 3] = static_cast<char>(v);
}

// A chunk whose `length` data bytes already stand after room for its length and type at
// `at`: the length, type and CRC are filled in around them.
void closeChunk(std::string& out, size_t at, const char type[4], size_t length)
{
    putBigEndian(out, at, static_cast<uint32_t>(length));
    std::memcpy(out.data() + at + 4, type, 4);
    const uint32_t crc = static_cast<uint32_t>(libdeflate_crc32(0, out.data() + at + 4, 4 + length));
    out.resize(at + 8 + length + 4);
    putBigEndian(out, at + 8 + length, crc);
}

} // namespace

platform::Result<std::string> PngEncoder::encode(cairo_surface_t* surface, Effort effort)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return platform::fail("PNG encoding failed: not an ARGB32 image");
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    if (width <= 0 || height <= 0 || !data)
        return platform::fail("PNG encoding failed: empty image");
    libdeflate_compressor* compressor = compressorFor(effort);
    if (!compressor)
        return platform::fail("PNG encoding failed: out of memory");

    // The filtered rows, each its filter byte and its difference from the row above, in RGB
    // straight from the surface while every pixel is opaque, else again in straight RGBA. Neither
    // buffer is cleared first: every byte of the rows is written, and of the compressor's room
    // only what it fills is read (the rest of a screen's worth is never touched).
    const auto h = static_cast<size_t>(height);
    size_t rowBytes = static_cast<size_t>(width) * 3;
    std::unique_ptr<uint8_t[]> filtered(new uint8_t[(rowBytes + 1) * h]);
    bool opaque = true;
    for (int y = 0; opaque && y < height; ++y)
        opaque = filterOpaqueRow(data + static_cast<std::ptrdiff_t>(y) * stride, y > 0 ? data + static_cast<std::ptrdiff_t>(y - 1) * stride : nullptr,
                                 filtered.get() + (rowBytes + 1) * static_cast<size_t>(y), width);
    if (!opaque) {
        rowBytes = static_cast<size_t>(width) * 4;
        filtered.reset(new uint8_t[(rowBytes + 1) * h]);
        std::vector<uint8_t> above(rowBytes, 0), row(rowBytes);
        for (int y = 0; y < height; ++y) {
            straightRow(data + static_cast<std::ptrdiff_t>(y) * stride, row.data(), width);
            uint8_t* out = filtered.get() + (rowBytes + 1) * static_cast<size_t>(y);
            out[0] = 2; // up
            for (size_t i = 0; i < rowBytes; ++i)
                out[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
            std::swap(row, above);
        }
    }
    const size_t rawBytes = (rowBytes + 1) * h;
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rawBytes);
    std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
    const size_t packedBytes = libdeflate_zlib_compress(compressor, filtered.get(), rawBytes, packed.get(), bound);
    if (packedBytes == 0 || packedBytes > 0x7fffffffu)
        return platform::fail("PNG encoding failed: the picture does not fit one chunk");

    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + packedBytes + 12);
    size_t at = png.size();
    png.resize(at + 8 + 13);
    putBigEndian(png, at + 8, static_cast<uint32_t>(width));
    putBigEndian(png, at + 12, static_cast<uint32_t>(height));
    png[at + 16] = 8;                                 // bits per channel
    png[at + 17] = static_cast<char>(opaque ? 2 : 6); // RGB or RGBA
    png[at + 18] = png[at + 19] = png[at + 20] = 0;   // deflate, adaptive filtering, no interlace
    closeChunk(png, at, "IHDR", 13);
    at = png.size();
    png.resize(at + 8);
    png.append(reinterpret_cast<const char*>(packed.get()), packedBytes);
    closeChunk(png, at, "IDAT", packedBytes);
    at = png.size();
    png.resize(at + 8);
    closeChunk(png, at, "IEND", 0);
    return png;
}

} // namespace render
