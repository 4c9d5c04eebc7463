/*
 * Draws application icons with cairo into an off-screen image context. Both public painters go
 * through paint, which opens the context, runs a drawing function and takes the picture, and both
 * use roundedSquare for the outline. A generated icon takes its hue, saturation, brightness and
 * disc position from different shifts of one hash, so changing hashOf or a shift changes existing
 * icons.
 */
#include "IconArtist.h"

#include <cmath>
#include <numbers>

#include <uikit/UIGraphics.h>

namespace springboard {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb fromHsv(double h, double s, double v)
{
    double c = v * s;
    double hp = std::fmod(h, 360.0) / 60.0;
    // x is the middle channel, which rises and falls within each 60-degree sector. For hue 200,
    // saturation 0.6 and value 0.8, c is 0.48, x is 0.32 and m is 0.32, giving (0.32, 0.64, 0.8).
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    Rgb o{0, 0, 0};
    switch (static_cast<int>(hp)) {
    case 0: o = {c, x, 0}; break;
    case 1: o = {x, c, 0}; break;
    case 2: o = {0, c, x}; break;
    case 3: o = {0, x, c}; break;
    case 4: o = {x, 0, c}; break;
    default: o = {c, 0, x}; break;
    }
    double m = v - c;
    return {o.r + m, o.g + m, o.b + m};
}

void roundedSquare(cairo_t* cr, double side)
{
    double r = IconArtist::cornerRadius(side);
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_path(cr);
    // Cairo joins the four corner arcs with straight lines, so only the corners are drawn. With y
    // pointing down, the angles run clockwise from the top right.
    cairo_arc(cr, side - r, r, r, -quarter, 0);
    cairo_arc(cr, side - r, side - r, r, 0, quarter);
    cairo_arc(cr, r, side - r, r, quarter, 2 * quarter);
    cairo_arc(cr, r, r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

// Runs `draw` on a fresh transparent bitmap of side × side points and answers the picture.
template <class Draw>
rt::Ref<UIImage> paint(double side, double scale, Draw draw)
{
    UIGraphicsBeginImageContextWithOptions({side, side}, false, scale);
    rt::Ref<UIImage> image;
    if (CGContextRef ctx = UIGraphicsGetCurrentContext()) {
        draw(ctx->cairo());
        // The picture must be taken before the context ends. Without a context the answer is null,
        // and the End call still balances the Begin.
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

uint32_t IconArtist::hashOf(std::string_view bundleId)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : bundleId) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

rt::Ref<UIImage> IconArtist::generated(std::string_view bundleId, double points, double scale)
{
    const uint32_t h = hashOf(bundleId);
    const double hue = h % 360;
    // Saturation lies in 0.55 to 0.84 and value in 0.75 to 0.94. A hash of 1000 gives hue 280,
    // saturation 0.56 and value 0.75.
    const double saturation = 0.55 + static_cast<double>((h >> 9) % 30) / 100.0;
    const double value = 0.75 + static_cast<double>((h >> 15) % 20) / 100.0;
    const Rgb base = fromHsv(hue, saturation, value);
    const Rgb light = fromHsv(hue + 20, saturation * 0.7, std::fmin(1.0, value + 0.1));
    // A white disc placed by the hash tells icons of similar hue apart.
    const double discX = points * (0.35 + static_cast<double>((h >> 21) % 30) / 100.0);
    const double discY = points * (0.35 + static_cast<double>((h >> 26) % 30) / 100.0);

    return paint(points, scale, [&](cairo_t* cr) {
        roundedSquare(cr, points);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, points);
        cairo_pattern_add_color_stop_rgb(gradient, 0, light.r, light.g, light.b);
        cairo_pattern_add_color_stop_rgb(gradient, 1, base.r, base.g, base.b);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        // The context keeps its own reference to the source, so this only drops ours.
        cairo_pattern_destroy(gradient);
        cairo_arc(cr, discX, discY, points * 0.18, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
    });
}

rt::Ref<UIImage> IconArtist::fromPicture(const UIImage& picture, double points, double scale)
{
    return paint(points, scale, [&](cairo_t* cr) {
        roundedSquare(cr, points);
        cairo_clip(cr);
        picture.drawInRect(CGRectMake(0, 0, points, points)); // into the current, the icon's, context
    });
}

} // namespace springboard
