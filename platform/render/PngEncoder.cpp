#include "PngEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace render {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

// libpng reports errors by a long jump back to encode(); the message waits here.
thread_local char t_error[200];

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    std::snprintf(t_error, sizeof t_error, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool isOpaque(const uint8_t* data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        uint32_t all = 0xffffffffu;
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            all &= p;
        }
        if ((all >> 24) != 0xff)
            return false;
    }
    return true;
}

// One row of premultiplied native-endian ARGB32 pixels as RGB or straight RGBA bytes. Done
// here rather than by libpng's filler and channel-order transforms, which cost a tenth more
// of the whole encoding for the same bytes.
void convertRow(const uint8_t* in, uint8_t* out, int width, bool opaque)
{
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, in + static_cast<std::ptrdiff_t>(x) * 4, 4);
        const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (opaque) {
            out[0] = static_cast<uint8_t>(r), out[1] = static_cast<uint8_t>(g), out[2] = static_cast<uint8_t>(b);
            out += 3;
            continue;
        }
        auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
        out[0] = straight(r), out[1] = straight(g), out[2] = straight(b), out[3] = static_cast<uint8_t>(a);
        out += 4;
    }
}

struct Settings {
    int level;
    int strategy;
    int filter;
};

// Screens are mostly runs of equal pixels and vertical gradients. Measured on frames of the
// examples at 1125 x 2436, per frame on one core: subtracting the row above and matching runs
// only (28 ms, 144 KB) is the fastest setting that is not larger; a fast hash search takes as
// long for 197 KB (without a filter 26 ms, but 167 KB), the other filters cost 8 to 90 % more,
// and trying every filter a row three times as much, for files a sixth smaller. Pictures
// written once search for repeats as well.
Settings settingsFor(PngEncoder::Effort effort)
{
    switch (effort) {
    case PngEncoder::Effort::Fastest:
        return {1, Z_RLE, PNG_FILTER_UP};
    case PngEncoder::Effort::Balanced:
        return {3, Z_RLE, PNG_FILTER_UP};
    case PngEncoder::Effort::Smallest:
        return {6, Z_FILTERED, PNG_FILTER_UP};
    }
    return {3, Z_RLE, PNG_FILTER_UP};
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
    const bool opaque = isOpaque(data, width, height, stride);
    const Settings settings = settingsFor(effort);

    // Everything that lives across the jump is made before it.
    std::string out;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return platform::fail("PNG encoding failed: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return platform::fail(std::string("PNG encoding failed: ") + t_error);
    }
    {
        png_set_write_fn(png, &out, &append, &noFlush);
        png_set_compression_level(png, settings.level);
        png_set_compression_strategy(png, settings.strategy);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filter);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            convertRow(data + static_cast<std::ptrdiff_t>(y) * stride, row.data(), width, opaque);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace render
