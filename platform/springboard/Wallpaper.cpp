#include "Wallpaper.h"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include <uikit/CGContext.h>

namespace springboard {

namespace {

struct Rgb {
    double r, g, b;
};

struct Glow {
    double x, y, radius; // as fractions of the width (radius) and of the width and height
    Rgb colour;
    double strength;
};

struct Look {
    Rgb top, bottom;
    Glow glows[2];
};

constexpr Look kLock{{0.09, 0.10, 0.24}, {0.30, 0.16, 0.36}, {{0.15, 0.72, 0.9, {0.85, 0.35, 0.45}, 0.45}, {0.95, 0.30, 0.7, {0.25, 0.45, 0.85}, 0.35}}};
constexpr Look kHome{{0.10, 0.32, 0.42}, {0.18, 0.22, 0.40}, {{0.80, 0.80, 0.9, {0.30, 0.75, 0.70}, 0.40}, {0.10, 0.20, 0.7, {0.55, 0.45, 0.85}, 0.30}}};

cairo_surface_t* paint(const Look& look, int w, int h)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, look.top.r, look.top.g, look.top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, look.bottom.r, look.bottom.g, look.bottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    for (const Glow& g : look.glows) {
        const double cx = g.x * w, cy = g.y * h, r = g.radius * w;
        cairo_pattern_t* light = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(light, 0, g.colour.r, g.colour.g, g.colour.b, g.strength);
        cairo_pattern_add_color_stop_rgba(light, 1, g.colour.r, g.colour.g, g.colour.b, 0);
        cairo_set_source(cr, light);
        cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

rt::Ref<UIImage> wallpaper(const Look& look, CGSize points, double scale)
{
    const double pw = std::ceil(points.width * scale), ph = std::ceil(points.height * scale);
    if (!(pw >= 1 && ph >= 1) || pw * ph > static_cast<double>(CGContext::kMaxPixels))
        return nullptr;
    const int w = static_cast<int>(pw), h = static_cast<int>(ph);
    // Painting a whole screen costs more than the rest of a boot: it waits for the first frame
    // that shows the wallpaper, and a run that draws none never paints it. A picture of the
    // screen at a smaller scale has it painted at that size rather than shrunk.
    return UIImage::imageDrawnAtAnySize(w, h, scale, [&look](int width, int height) {
        // Kept for the life of the program: plain pixels, no object of any process.
        static auto* cache = new std::map<std::tuple<const Look*, int, int>, cairo_surface_t*>;
        cairo_surface_t*& pixels = (*cache)[{&look, width, height}];
        if (!pixels)
            pixels = paint(look, width, height);
        return cairo_surface_reference(pixels);
    });
}

} // namespace

rt::Ref<UIImage> Wallpaper::lockScreen(CGSize points, double scale) { return wallpaper(kLock, points, scale); }
rt::Ref<UIImage> Wallpaper::homeScreen(CGSize points, double scale) { return wallpaper(kHome, points, scale); }

} // namespace springboard
