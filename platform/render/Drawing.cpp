/*
 * Checks numbers before they become cairo paths, colours or matrices, and converts rectangles
 * between user space and device pixels. Failure is reported through the result: false, an empty
 * rectangle, or a box of NaN that fails the finite, limit and alignment tests. The functions keep
 * no state of their own, but read the context's current transformation, so a matrix change between
 * two calls changes their answers.
 */
#include "Drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <uikit/UIColor.h>

namespace render::drawing {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// An infinite or NaN component becomes 0, not the nearest end of the range, so a colour with an
// infinite alpha draws nothing.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

bool finiteMatrix(const cairo_matrix_t& m)
{
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) && std::isfinite(m.x0) &&
           std::isfinite(m.y0);
}

} // namespace

bool isFinite(CGRect r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) && std::isfinite(r.size.height);
}

bool isFinite(const CGAffineTransform& t)
{
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx) &&
           std::isfinite(t.ty);
}

bool roundedRect(cairo_t* cr, CGRect r, double radius)
{
    cairo_new_path(cr);
    if (!isFinite(r) || !(r.size.width > 0) || !(r.size.height > 0))
        return false;
    double limit = std::min(r.size.width, r.size.height) / 2;
    // At most half the shorter side: a 100 × 20 rectangle asked for radius 30 gets 10, which makes
    // its short ends half circles.
    double rad = std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0.0;
    if (rad <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return true;
    }
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    constexpr double quarter = std::numbers::pi / 2;
    // cairo_arc joins the current point to the start of its arc with a line, so the four corners,
    // taken clockwise from the top right, draw the right, bottom and left edges too; closing the
    // path adds the top one.
    cairo_arc(cr, x1 - rad, y0 + rad, rad, -quarter, 0);
    cairo_arc(cr, x1 - rad, y1 - rad, rad, 0, quarter);
    cairo_arc(cr, x0 + rad, y1 - rad, rad, quarter, 2 * quarter);
    cairo_arc(cr, x0 + rad, y0 + rad, rad, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
    return true;
}

bool setColour(cairo_t* cr, const UIColor* c, double alpha)
{
    if (!c)
        return false;
    double a = unit(c->alpha) * unit(alpha);
    if (a <= 0)
        return false;
    cairo_set_source_rgba(cr, unit(c->red), unit(c->green), unit(c->blue), a);
    return true;
}

bool DeviceBox::isFinite() const { return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1); }

bool DeviceBox::isWithin(double limit) const
{
    return isFinite() && std::fabs(x0) <= limit && std::fabs(x1) <= limit && std::fabs(y0) <= limit && std::fabs(y1) <= limit;
}

// Boxes that do not meet give a reversed box, which isEmpty reports: 0 to 10 with 20 to 30 gives
// x0 = 20 and x1 = 10.
DeviceBox DeviceBox::intersected(const DeviceBox& o) const
{
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

DeviceBox deviceBox(cairo_t* cr, CGRect r)
{
    // All four corners are mapped, since under a rotation or skew any of them can be the
    // outermost.
    double xs[4] = {r.origin.x, r.origin.x + r.size.width, r.origin.x, r.origin.x + r.size.width};
    double ys[4] = {r.origin.y, r.origin.y, r.origin.y + r.size.height, r.origin.y + r.size.height};
    DeviceBox box{inf, inf, -inf, -inf};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_user_to_device(cr, &x, &y);
        // std::min and std::max would silently keep the old bound when given a NaN here, so a bad
        // corner has to spoil the whole box explicitly.
        if (!std::isfinite(x) || !std::isfinite(y))
            return {nan, nan, nan, nan};
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
    return box;
}

CGRect visiblePart(cairo_t* cr, CGRect rect, const DeviceBox& screen)
{
    if (!isFinite(rect))
        return {};
    // The screen (with a margin that keeps cut edges and antialiasing out of sight) in user
    // space; the rectangle cut to its bounding box maps back onto a bounded device area.
    const double margin = 8;
    // The margin is in device pixels. For a screen 0 to 800 wide at scale 2, the corners map back
    // to -4 and 404, so a rectangle from 0 to 1e9 is cut to 0 to 404.
    double xs[4] = {screen.x0 - margin, screen.x1 + margin, screen.x0 - margin, screen.x1 + margin};
    double ys[4] = {screen.y0 - margin, screen.y0 - margin, screen.y1 + margin, screen.y1 + margin};
    double ux0 = inf, uy0 = inf, ux1 = -inf, uy1 = -inf;
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_device_to_user(cr, &x, &y);
        ux0 = std::min(ux0, x), uy0 = std::min(uy0, y), ux1 = std::max(ux1, x), uy1 = std::max(uy1, y);
    }
    double x0 = std::max(rect.minX(), ux0), y0 = std::max(rect.minY(), uy0);
    double x1 = std::min(rect.maxX(), ux1), y1 = std::min(rect.maxY(), uy1);
    if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return {};
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool transformSafely(cairo_t* cr, const cairo_matrix_t& m)
{
    if (!finiteMatrix(m))
        return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_t product;
    // cairo applies the first operand first: a point goes through m, then through the existing
    // transformation.
    cairo_matrix_multiply(&product, &m, &ctm);
    // cairo refuses a matrix whose determinant is not a finite non-zero number, and then
    // draws nothing more at all; a scale of 1e-200 each way is such a matrix.
    const double det = product.xx * product.yy - product.yx * product.xy;
    // cairo_matrix_invert overwrites its argument, so a copy is inverted and the product stays
    // intact for cairo_set_matrix. The context is changed only after every test has passed.
    cairo_matrix_t inverse = product;
    if (!finiteMatrix(product) || !std::isfinite(det) || det == 0 || cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS ||
        !finiteMatrix(inverse))
        return false;
    cairo_set_matrix(cr, &product);
    return true;
}

bool isPixelAligned(cairo_t* cr, CGRect rect)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Any rotation or skew is refused, quarter turns included. Mirroring passes, because deviceBox
    // sorts the edges.
    if (m.xy != 0 || m.yx != 0)
        return false;
    const DeviceBox b = deviceBox(cr, rect);
    // The tolerance absorbs rounding in the transformation. At scale 1.5 an edge at 2 lands on 3
    // and counts as whole, while one at 1 lands on 1.5 and does not.
    auto whole = [](double v) { return std::isfinite(v) && std::fabs(v - std::round(v)) < 1e-6; };
    return whole(b.x0) && whole(b.y0) && whole(b.x1) && whole(b.y1);
}

} // namespace render::drawing
