// make_bolts: draws the lightning bolt of the charging glyph and writes it for each screen
// scale as bolt@2x.png and bolt@3x.png (64 × 64 points: 128 and 192 pixels a side) into the
// folder given, or the current one. The bolt is opaque white on a transparent square: it is
// shown as a template, so only its shape counts.
//
//   make_bolts assets/Duskwell
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPoints = 64;
constexpr double kFill = 0.90; // of the square's height taken by the bolt

struct Point {
    double x, y;
};

// The outline, clockwise from the flat top: the upper stroke slants down to the left, the
// bolt steps out to the right, narrows to the tip at the bottom, and steps back out to the
// left before the upper stroke's left edge climbs back up; both edges of the upper stroke are
// parallel.
constexpr Point kBolt[] = {
    {0.55, 0.00}, {0.85, 0.00}, {0.564, 0.40}, {0.86, 0.40}, {0.30, 1.00}, {0.42, 0.57}, {0.14, 0.57},
};

bool writeBolt(const std::string& folder, int scale)
{
    const int side = static_cast<int>(kPoints) * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);

    double minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const Point& p : kBolt) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Scaled to kFill of the height and centred on the square by its bounding box.
    const double unit = side * kFill / (maxY - minY);
    const double left = (side - (maxX - minX) * unit) / 2 - minX * unit;
    const double top = (side - (maxY - minY) * unit) / 2 - minY * unit;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    // Whole-pixel heights keep the flat edges crisp instead of half-covered rows.
    for (const Point& p : kBolt)
        cairo_line_to(cr, left + p.x * unit, std::round(top + p.y * unit));
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);

    const std::string path = folder + "/bolt@" + std::to_string(scale) + "x.png";
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "make_bolts: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;
    for (int scale : {2, 3})
        ok = writeBolt(folder, scale) && ok;
    return ok ? 0 : 1;
}
