#pragma once
// Surface: sole ownership of one cairo image surface (ARGB32, premultiplied). Moving hands the
// surface on; destruction releases it. An empty Surface holds nothing and reads as 0 × 0.
#include <cstdint>

#include <cairo.h>

namespace render {

class Surface {
public:
    Surface() = default;
    // Adopts one reference to `surface` (may be null).
    explicit Surface(cairo_surface_t* surface) : m_surface(surface) {}
    // A new transparent image of width × height pixels; empty when either is not positive.
    static Surface create(int width, int height);
    ~Surface();
    Surface(Surface&& other) noexcept : m_surface(other.release()) {}
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    cairo_surface_t* get() const { return m_surface; }
    explicit operator bool() const { return m_surface != nullptr; }
    cairo_surface_t* release();

    int width() const;
    int height() const;
    int stride() const;
    // The pixels after pending drawing has landed (null for an empty surface).
    const uint8_t* data() const;
    // For writing pixels directly; call markDirty() when done.
    uint8_t* mutableData();
    void markDirty();
    // The pixel at (x, y) as 0xAARRGGBB, premultiplied; 0 outside the image.
    uint32_t pixel(int x, int y) const;

private:
    cairo_surface_t* m_surface = nullptr;
};

} // namespace render
