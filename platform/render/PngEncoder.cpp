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

#include <isa-l/igzip_lib.h>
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

// PNG's filter types, the byte that opens each stored row.
constexpr uint8_t kFilterNone = 0, kFilterUp = 2;

// One row in RGB, filtered: as it is (no `above`), or as PNG's "up" filter gives it, each
// channel less the one of the pixel above, modulo 256. False when a pixel of the row is not
// opaque: the row needs its alpha.
bool filterOpaqueRow(const uint8_t* in, const uint8_t* above, uint8_t* out, int width, uint8_t filter)
{
    // ARGB32 words lie in memory as blue, green, red, alpha on this (little-endian) machine.
    static_assert(std::endian::native == std::endian::little);
    *out++ = filter;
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

// How each effort stores a picture. Measured per frame on one core at 1125 x 2436, on a charging
// frame (mostly black) and a lock screen (a dithered gradient wallpaper), against libpng's
// former setting, zlib matching runs only at level 1 after the "up" filter (27 KB, 536 KB):
// - Fastest, for frame sequences: ISA-L's level 1 on the rows as they are, 1.0 ms for 27 KB and
//   5.4 ms for 590 KB. After "up" it makes larger files (58 KB); libdeflate's level 2 after
//   "up" takes 9.7 ms for 30 KB and 18.7 ms for 513 KB.
// - Balanced: libdeflate's level 6 after "up" (its level 1 is slower here than its level 2).
// - Smallest: libdeflate's level 9 after "up", about twice the time of level 6 for 1-2 % less.
// Its checksums take half the time of zlib's.
struct Storing {
    bool isal; // ISA-L's level 1, streamed; else libdeflate at `level`
    int level;
    uint8_t filter; // of every row
};

Storing storingFor(PngEncoder::Effort effort)
{
    switch (effort) {
    case PngEncoder::Effort::Fastest:
        return {true, 1, kFilterNone};
    case PngEncoder::Effort::Balanced:
        return {false, 6, kFilterUp};
    case PngEncoder::Effort::Smallest:
        return {false, 9, kFilterUp};
    }
    return {false, 6, kFilterUp};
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
        c.reset(libdeflate_alloc_compressor(storingFor(effort).level));
    return c.get();
}

void putBigEndian(std::string& out, size_t at, uint32_t v)
{
    out[at] = static_cast<char>(v >> 24), out[at + 1] = static_cast<char>(v >> 16), out[at + 2] = static_cast<char>(v >> 8),
    out[at + 3] = static_cast<char>(v);
}

// A chunk whose `length` data bytes already stand after room for its length and type at
// `at`, with room for its CRC after them: the length, type and CRC are filled in around them.
void fillChunk(std::string& out, size_t at, const char type[4], size_t length)
{
    putBigEndian(out, at, static_cast<uint32_t>(length));
    std::memcpy(out.data() + at + 4, type, 4);
    putBigEndian(out, at + 8 + length, static_cast<uint32_t>(libdeflate_crc32(0, out.data() + at + 4, 4 + length)));
}

// The same for the chunk that ends `out`, which is made to end after its CRC.
void closeChunk(std::string& out, size_t at, const char type[4], size_t length)
{
    out.resize(at + 8 + length + 4);
    fillChunk(out, at, type, length);
}

// What the fastest effort keeps on each thread that encodes: ISA-L's stream and its level's
// working room, and a band of rows filtered, small enough to stay in the cache while it is
// compressed (a screen's rows at once would come as fresh pages from the system every frame).
struct IsalWork {
    isal_zstream stream;
    std::unique_ptr<uint8_t[]> level{new uint8_t[ISAL_DEF_LVL1_DEFAULT]};
    std::vector<uint8_t> band;
};

IsalWork& isalWork()
{
    thread_local std::unique_ptr<IsalWork> work = std::make_unique<IsalWork>();
    return *work;
}

// ISA-L's vector code may return with the upper halves of the AVX registers in use, which
// makes every SSE instruction after it wait on them (pixman's compositing and plain double
// arithmetic ran at half speed after a thumbnail was encoded): they are cleared after each call.
#if defined(__x86_64__)
__attribute__((target("avx"))) void clearUpperRegistersWithAvx()
{
    __builtin_ia32_vzeroupper();
}
void clearUpperRegisters()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        clearUpperRegistersWithAvx();
}
#else
void clearUpperRegisters()
{
}
#endif

int deflateClean(isal_zstream* s)
{
    const int answer = isal_deflate(s);
    clearUpperRegisters();
    return answer;
}

enum class Streamed { Done,
                      NotOpaque,
                      Failed };

// Appends the zlib stream of the image's rows, unfiltered, to `out`: in RGB, or straight RGBA when
// `alpha`. NotOpaque (with `out` as it was) when a pixel is not opaque and `alpha` is not set.
Streamed appendIsalStream(const uint8_t* data, int width, int height, int stride, bool alpha, std::string& out)
{
    constexpr int kBandRows = 128;
    IsalWork& w = isalWork();
    isal_zstream& s = w.stream;
    isal_deflate_init(&s);
    s.level = 1;
    s.level_buf = w.level.get();
    s.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    s.gzip_flag = IGZIP_ZLIB;
    s.flush = NO_FLUSH;
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3) + 1;
    w.band.resize(rowBytes * kBandRows);
    const size_t start = out.size();
    size_t produced = start;
    for (int y0 = 0; y0 < height; y0 += kBandRows) {
        const int rows = std::min(kBandRows, height - y0);
        for (int k = 0; k < rows; ++k) {
            const uint8_t* in = data + static_cast<std::ptrdiff_t>(y0 + k) * stride;
            uint8_t* row = w.band.data() + rowBytes * static_cast<size_t>(k);
            if (alpha) {
                row[0] = kFilterNone;
                straightRow(in, row + 1, width);
            } else if (!filterOpaqueRow(in, nullptr, row, width, kFilterNone)) {
                out.resize(start);
                return Streamed::NotOpaque;
            }
        }
        s.next_in = w.band.data();
        s.avail_in = static_cast<uint32_t>(rowBytes * static_cast<size_t>(rows));
        s.end_of_stream = y0 + rows >= height ? 1 : 0;
        for (;;) {
            // Room for what the band can become, up to 64 KB at a time: a small picture's
            // file is not grown (and zeroed) by 64 KB for a few hundred bytes.
            const size_t room = std::clamp<size_t>(s.avail_in + 1024, 4096, 64 * 1024);
            if (out.size() - produced < room)
                out.resize(out.size() + std::max(room, out.size() / 2));
            s.next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
            s.avail_out = static_cast<uint32_t>(std::min<size_t>(out.size() - produced, UINT32_MAX));
            if (deflateClean(&s) != COMP_OK)
                return Streamed::Failed;
            produced = static_cast<size_t>(s.next_out - reinterpret_cast<uint8_t*>(out.data()));
            if (s.avail_in == 0 && s.avail_out > 0 && (!s.end_of_stream || s.internal_state.state == ZSTATE_END))
                break;
        }
    }
    out.resize(produced);
    return Streamed::Done;
}

// The fastest effort's PNG: the rows unfiltered, streamed through ISA-L's level 1 a band at a
// time straight into the file's bytes.
platform::Result<std::string> encodeFastest(const uint8_t* data, int width, int height, int stride)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const size_t ihdr = png.size(), idat = ihdr + 8 + 13 + 4;
    png.resize(idat + 8);
    png.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) / 2);
    bool opaque = true;
    Streamed streamed = appendIsalStream(data, width, height, stride, false, png);
    if (streamed == Streamed::NotOpaque) {
        opaque = false;
        streamed = appendIsalStream(data, width, height, stride, true, png);
    }
    if (streamed != Streamed::Done)
        return platform::fail("PNG encoding failed: the compressor refused the rows");
    const size_t packedBytes = png.size() - idat - 8;
    if (packedBytes > 0x7fffffffu)
        return platform::fail("PNG encoding failed: the picture does not fit one chunk");
    putBigEndian(png, ihdr + 8, static_cast<uint32_t>(width));
    putBigEndian(png, ihdr + 12, static_cast<uint32_t>(height));
    png[ihdr + 16] = 8;                                 // bits per channel
    png[ihdr + 17] = static_cast<char>(opaque ? 2 : 6); // RGB or RGBA
    png[ihdr + 18] = png[ihdr + 19] = png[ihdr + 20] = 0;
    fillChunk(png, ihdr, "IHDR", 13);
    closeChunk(png, idat, "IDAT", packedBytes);
    const size_t iend = png.size();
    closeChunk(png, iend, "IEND", 0);
    return png;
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
    const Storing storing = storingFor(effort);
    if (storing.isal)
        return encodeFastest(data, width, height, stride);
    libdeflate_compressor* compressor = compressorFor(effort);
    if (!compressor)
        return platform::fail("PNG encoding failed: out of memory");

    // The filtered rows, each its filter byte and its bytes (as they are, or less the row above),
    // in RGB straight from the surface while every pixel is opaque, else again in straight RGBA. Neither
    // buffer is cleared first: every byte of the rows is written, and of the compressor's room
    // only what it fills is read (the rest of a screen's worth is never touched).
    const auto h = static_cast<size_t>(height);
    size_t rowBytes = static_cast<size_t>(width) * 3;
    std::unique_ptr<uint8_t[]> filtered(new uint8_t[(rowBytes + 1) * h]);
    bool opaque = true;
    for (int y = 0; opaque && y < height; ++y)
        opaque = filterOpaqueRow(data + static_cast<std::ptrdiff_t>(y) * stride,
                                 y > 0 && storing.filter == kFilterUp ? data + static_cast<std::ptrdiff_t>(y - 1) * stride : nullptr,
                                 filtered.get() + (rowBytes + 1) * static_cast<size_t>(y), width, storing.filter);
    if (!opaque) {
        rowBytes = static_cast<size_t>(width) * 4;
        filtered.reset(new uint8_t[(rowBytes + 1) * h]);
        std::vector<uint8_t> above(rowBytes, 0), row(rowBytes);
        for (int y = 0; y < height; ++y) {
            straightRow(data + static_cast<std::ptrdiff_t>(y) * stride, row.data(), width);
            uint8_t* out = filtered.get() + (rowBytes + 1) * static_cast<size_t>(y);
            out[0] = storing.filter;
            for (size_t i = 0; i < rowBytes; ++i)
                out[1 + i] = storing.filter == kFilterUp ? static_cast<uint8_t>(row[i] - above[i]) : row[i];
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
