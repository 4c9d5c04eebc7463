#pragma once
// A deterministic application icon for benchmarks: a disc with a gradient whose far end is
// half transparent, so averaging it meets premultiplied alpha.
#include <cairo.h>

#include <uikit/UIImage.h>

inline rt::Ref<UIImage> benchIcon(int side)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, side, side);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.4, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.2, 0.9, 0.6);
    cairo_set_source(cr, g);
    cairo_arc(cr, side / 2.0, side / 2.0, side * 0.45, 0, 6.2832);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return rt::make<UIImage>(s, 1.0);
}
