/*
 * Decodes a PNG through libpng from a stdio stream straight into the pixels of a cairo ARGB32
 * surface. readPNG creates libpng's structures and calls decode, which sets up the conversions and
 * fills the surface row by row. A libpng error jumps back to the setjmp in decode and becomes a
 * false result. The Decoding struct lives in readPNG's frame, so the clean-up there sees what was
 * allocated on either path. Alpha is premultiplied last, after decoding has succeeded.
 */
#include "UIImagePNGReader.h"

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include <png.h>

#include "CGContext.h"

namespace uikit {

namespace {

// png_error does not return, so libpng is not left to parse a half-filled buffer.
void readFromFile(png_structp png, png_bytep out, size_t n)
{
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(out, 1, n, file) != n)
        png_error(png, "short read");
}

[[noreturn]] void jumpOut(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// What decoding leaves for the clean-up, whether it finished or libpng jumped out of it.
// Only trivially destructible state lives here: the jump skips destructors.
struct Decoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    cairo_surface_t* surface = nullptr;
    png_bytep* rows = nullptr;
};

bool decode(Decoding& d)
{
    // Later libpng errors land here a second time with 1. Locals of this function must stay
    // trivially destructible, and results must go through d.
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_user_limits(d.png, 32767, 32767); // cairo's largest side
    png_read_info(d.png, d.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || uint64_t(width) * height > uint64_t(CGContext::kMaxPixels))
        return false;

    // Everything becomes 8-bit RGBA in the byte order of cairo's native ARGB32 word.
    const bool hasTransparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    // type and depth keep the file's own format while the conversions add up. A 4-bit grey image
    // without transparency is widened to 8-bit grey, then to RGB, then gets a filler byte: four
    // bytes a pixel.
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(d.png);
    if (depth == 16)
        png_set_scale_16(d.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(d.png);
    // The word 0xAARRGGBB lies in memory as B, G, R, A on a little-endian machine and as A, R, G,
    // B on a big-endian one.
    const bool little = std::endian::native == std::endian::little;
    if (little)
        png_set_bgr(d.png);
    else
        png_set_swap_alpha(d.png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_filler(d.png, 0xff, little ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    // Interlacing must be requested before png_read_update_info fixes the row format.
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    // libpng writes whole rows into cairo's buffer, so any size but four bytes a pixel would
    // misplace pixels or overrun a row.
    if (png_get_rowbytes(d.png, d.info) != size_t(width) * 4)
        return false;

    // Cairo reports failure through an error surface, not null; storing it in d first lets readPNG
    // release it.
    d.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS)
        return false;
    d.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!d.rows)
        return false;
    unsigned char* data = cairo_image_surface_get_data(d.surface);
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(d.surface));
    for (size_t y = 0; y < height; ++y)
        d.rows[y] = data + y * stride;
    png_read_image(d.png, d.rows);
    png_read_end(d.png, nullptr); // a file cut short after its pixels is still refused
    return true;
}

// c × a / 255 rounded, as cairo and pixman compute it.
uint32_t times(uint32_t c, uint32_t a)
{
    // For c = 255 and a = 128: t = 32640 + 128 = 32768, t >> 8 = 128, and (32768 + 128) >> 8 =
    // 128.
    const uint32_t t = c * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

void premultiply(cairo_surface_t* surface)
{
    unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    const auto width = static_cast<size_t>(cairo_image_surface_get_width(surface));
    const auto height = static_cast<size_t>(cairo_image_surface_get_height(surface));
    for (size_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (size_t x = 0; x < width; ++x) {
            const uint32_t px = row[x], a = px >> 24;
            if (a == 255)
                continue;
            row[x] = (a << 24) | (times((px >> 16) & 0xff, a) << 16) | (times((px >> 8) & 0xff, a) << 8) | times(px & 0xff, a);
        }
    }
    // The pixels were written without cairo's drawing calls, so it must be told to drop what it
    // cached of them.
    cairo_surface_mark_dirty(surface);
}

} // namespace

cairo_surface_t* readPNG(std::FILE* file)
{
    if (!file)
        return nullptr;
    Decoding d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOut, ignoreWarning);
    if (!d.png)
        return nullptr;
    d.info = png_create_info_struct(d.png);
    bool ok = false;
    if (d.info) {
        png_set_read_fn(d.png, file, readFromFile);
        ok = decode(d);
    }
    png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
    std::free(d.rows);
    if (!ok) {
        // The surface is still null when decoding failed early; cairo ignores a null here.
        cairo_surface_destroy(d.surface);
        return nullptr;
    }
    premultiply(d.surface);
    // The caller receives the surface's reference and must destroy it.
    return d.surface;
}

} // namespace uikit
