#pragma once
// Test material for images: a device folder of its own per test (with a sibling folder
// outside it), PNG files encoded exactly as a case needs, and images made straight from
// cairo drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include <foundation/Device.h>
#include <uikit/UIImage.h>

namespace images {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    PngSpec(uint32_t w, uint32_t h, int bitDepth = 8, int type = PNG_COLOR_TYPE_RGB_ALPHA, bool adam7 = false, Bytes samples = {},
            std::vector<png_color> colours = {}, Bytes colourAlpha = {})
        : width(w), height(h), depth(bitDepth), colorType(type), interlaced(adam7), rows(std::move(samples)), palette(std::move(colours)),
          paletteAlpha(std::move(colourAlpha))
    {
    }
    uint32_t width = 1, height = 1;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    Bytes rows; // raw samples, rows back to back, PNG byte order
    std::vector<png_color> palette;
    Bytes paletteAlpha; // tRNS for palettes
};

inline void appendBytes(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

inline Bytes encode(const PngSpec& s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(s.height);
    for (size_t y = 0; y < s.height; ++y)
        rows[y] = const_cast<png_bytep>(s.rows.data() + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A width × height RGBA PNG of one straight (unpremultiplied) colour.
inline Bytes solidPng(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba)
{
    PngSpec s(width, height);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        s.rows.insert(s.rows.end(), rgba.begin(), rgba.end());
    return encode(s);
}

inline uint32_t crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Rewrites the size declared in the header chunk, keeping its checksum right.
inline Bytes withDeclaredSize(Bytes png, uint32_t width, uint32_t height)
{
    auto put = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            png[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
    };
    put(16, width);
    put(20, height);
    put(29, crc32(png.data() + 12, 17)); // chunk type and 13 data bytes
    return png;
}

// Each test gets a device folder of its own; `outside` lies next to it, beyond its root.
class DeviceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/dw-image-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        outside = m_base / "outside";
        std::filesystem::create_directories(m_base / "device");
        std::filesystem::create_directories(outside);
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_base / "device", std::make_unique<platform::VirtualClock>()));
    }
    void TearDown() override
    {
        platform::Device::setCurrent(nullptr);
        std::filesystem::remove_all(m_base);
    }
    // Writes `bytes` at a device path and answers the host path.
    std::filesystem::path put(const std::string& devicePath, const Bytes& bytes)
    {
        std::filesystem::path host = platform::Device::current().root() / std::filesystem::path(devicePath).relative_path();
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return host;
    }

    std::filesystem::path outside;

private:
    std::filesystem::path m_base;
};

// The premultiplied bytes (blue, green, red, alpha) of one pixel of an image.
inline std::array<uint8_t, 4> pixelAt(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    const uint8_t* p = cairo_image_surface_get_data(s) + static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(s)) +
                       static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// An ARGB32 image of `width` × `height` pixels at `scale`, painted by `paint` with cairo.
template <class Paint>
rt::Ref<UIImage> drawnImage(int width, int height, double scale, Paint paint)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    return rt::make<UIImage>(s, scale);
}

inline void fillRect(cairo_t* cr, double x, double y, double w, double h, double r, double g, double b, double a = 1)
{
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

} // namespace images
