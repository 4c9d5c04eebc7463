/*
 * Holds one cairo reference at a time: create makes it, moves go through release, which leaves the
 * source empty, and destruction gives it up. Pixel access flushes pending drawing first, so it
 * sees finished pixels.
 */
#include "Surface.h"

#include <cstring>
#include <utility>

namespace render {

Surface Surface::create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return Surface();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports failure with an error surface, not null, so the status has to be checked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return Surface();
    }
    return Surface(s);
}

Surface::~Surface() { cairo_surface_destroy(m_surface); }

Surface& Surface::operator=(Surface&& other) noexcept
{
    // Moving onto itself would otherwise destroy the surface and keep a dangling pointer to it.
    if (this != &other) {
        cairo_surface_destroy(m_surface);
        m_surface = other.release();
    }
    return *this;
}

cairo_surface_t* Surface::release() { return std::exchange(m_surface, nullptr); }

int Surface::width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int Surface::height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }
int Surface::stride() const { return m_surface ? cairo_image_surface_get_stride(m_surface) : 0; }

const uint8_t* Surface::data() const
{
    if (!m_surface)
        return nullptr;
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

uint8_t* Surface::mutableData()
{
    if (!m_surface)
        return nullptr;
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

void Surface::markDirty()
{
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

uint32_t Surface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    uint32_t p = 0;
    // Rows start stride() bytes apart: with a stride of 40, pixel (3, 2) is at byte 2 * 40 + 3 * 4
    // = 92.
    std::memcpy(&p, data() + static_cast<size_t>(y) * static_cast<size_t>(stride()) + static_cast<size_t>(x) * 4, 4);
    return p;
}

} // namespace render
