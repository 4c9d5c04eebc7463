#include "PngEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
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
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            if ((p >> 24) != 0xff)
                return false;
        }
    }
    return true;
}

// One row of premultiplied native-endian ARGB32 pixels as RGB or straight RGBA bytes.
void convertRow(const uint8_t* in, uint8_t* out, int width, bool opaque)
{
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, in + x * 4, 4);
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

} // namespace

std::string PngEncoder::encode(cairo_surface_t* surface, int compressionLevel)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        throw std::runtime_error("PNG encoding failed: not an ARGB32 image");
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    if (width <= 0 || height <= 0 || !data)
        throw std::runtime_error("PNG encoding failed: empty image");
    const bool opaque = isOpaque(data, width, height, stride);

    // Everything that lives across the jump is made before it.
    std::string out;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("PNG encoding failed: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(std::string("PNG encoding failed: ") + t_error);
    }
    {
        png_set_write_fn(png, &out, &append, &noFlush);
        png_set_compression_level(png, std::clamp(compressionLevel, 1, 9));
        // Screens are mostly runs of equal pixels; matching runs only is several times faster
        // than a full search and loses little on such pictures.
        if (compressionLevel <= 3)
            png_set_compression_strategy(png, Z_RLE);
        // Subtracting the row above suits screens (flat areas, vertical gradients) and costs
        // little time; trying several filters a row costs a quarter more for files a tenth smaller.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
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
