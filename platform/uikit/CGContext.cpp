/*
 * Builds drawing contexts on cairo and draws images into them. makeBitmap checks the size, creates
 * the surface and hands it to a context whose user space is points. drawImage maps the image's
 * pixels onto a rectangle, shrinks the image first when the reduction is strong, then paints with
 * the operator and filter chosen from blend mode and quality. The free functions at the end accept
 * a null context, and the bitmap queries answer null or zero for a context without pixels of its
 * own.
 */
#include "CGContext.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "CGImageDownsample.h"

namespace {

constexpr int kMaxSide = 32767; // cairo's own limit for an image surface

// Unknown values are treated like the default. GOOD and BEST are also what makes drawImage
// consider shrinking the image first, so changing a mapping here changes that too.
cairo_filter_t filterFor(CGInterpolationQuality q)
{
    switch (q) {
    case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow: return CAIRO_FILTER_BILINEAR;
    case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD; // default and medium
    }
}

// How many pixels wide and high the image should be before cairo scales it the rest of the
// way, given the user-to-device transform in force. Only an axis that shrinks by more than
// half is reduced beforehand, and only under an axis-aligned transform; cairo's box filter
// handles everything else itself.
std::array<int, 2> reducedSize(cairo_t* cr, int pw, int ph)
{
    // Maps the two unit vectors, ignoring translation. drawImage has already scaled user space to
    // image pixels, so xx and yy are device pixels per image pixel; a nonzero yx or xy means
    // rotation or skew.
    double xx = 1, yx = 0, xy = 0, yy = 1;
    cairo_user_to_device_distance(cr, &xx, &yx);
    cairo_user_to_device_distance(cr, &xy, &yy);
    if (std::fabs(yx) > 1e-9 || std::fabs(xy) > 1e-9)
        return {pw, ph};
    auto target = [](int pixels, double devicePixels) {
        if (!(pixels > 2 * devicePixels))
            return pixels;
        // 100 pixels over 50 device pixels stay 100; over 49.2 they become 50. The small
        // subtraction keeps rounding noise such as 10.0000001 from giving 11, and the clamp keeps
        // at least one pixel.
        return static_cast<int>(std::clamp(std::ceil(devicePixels - 1e-6), 1.0, static_cast<double>(pixels)));
    };
    return {target(pw, pw * std::fabs(xx)), target(ph, ph * std::fabs(yy))};
}

bool finite(CGRect r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) && std::isfinite(r.size.height);
}

} // namespace

cairo_operator_t CGBlendModeToCairo(CGBlendMode mode)
{
    // Indexed by the mode's numeric value, so the order must hold: 17 (copy) finds SOURCE and 27
    // (plus lighter) finds ADD.
    static constexpr cairo_operator_t kTable[] = {
        CAIRO_OPERATOR_OVER,       CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,       CAIRO_OPERATOR_OVERLAY,
        CAIRO_OPERATOR_DARKEN,     CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE,  CAIRO_OPERATOR_COLOR_BURN,
        CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_HARD_LIGHT, CAIRO_OPERATOR_DIFFERENCE,   CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,    CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR, CAIRO_OPERATOR_HSL_LUMINOSITY,
        CAIRO_OPERATOR_CLEAR,      CAIRO_OPERATOR_SOURCE,     CAIRO_OPERATOR_IN,           CAIRO_OPERATOR_OUT,
        CAIRO_OPERATOR_ATOP,       CAIRO_OPERATOR_DEST_OVER,  CAIRO_OPERATOR_DEST_IN,      CAIRO_OPERATOR_DEST_OUT,
        CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,
        CAIRO_OPERATOR_OVER, // plus darker has no cairo counterpart
        CAIRO_OPERATOR_ADD,
    };
    if (mode < 0 || mode >= static_cast<CGBlendMode>(std::size(kTable)))
        return CAIRO_OPERATOR_OVER;
    return kTable[mode];
}

std::unique_ptr<CGContext> CGContext::makeBitmap(CGSize size, bool opaque, double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return nullptr;
    // 33.4 points at scale 2 give 66.8, so 67 pixels. The area is checked besides the sides: 4096
    // × 4096 is exactly kMaxPixels and passes, 5000 × 5000 does not.
    const double w = std::ceil(size.width * scale - 1e-6), h = std::ceil(size.height * scale - 1e-6);
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > static_cast<double>(kMaxPixels))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The context owns the surface from here, so the early return below frees both.
    std::unique_ptr<CGContext> ctx(new CGContext(surface, scale));
    if (cairo_status(ctx->m_cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    if (opaque) {
        cairo_save(ctx->m_cr);
        cairo_set_source_rgb(ctx->m_cr, 0, 0, 0);
        cairo_set_operator(ctx->m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(ctx->m_cr);
        cairo_restore(ctx->m_cr);
    }
    return ctx;
}

// Takes over the caller's reference to the surface; cairo_create adds its own, which is why the
// destructor releases both.
CGContext::CGContext(cairo_surface_t* bitmap, double scale) : m_cr(cairo_create(bitmap)), m_bitmap(bitmap), m_scale(scale)
{
    cairo_scale(m_cr, scale, scale);
}

// Leaves m_bitmap null, which marks the context as wrapping; cairo_surface_destroy accepts null.
CGContext::CGContext(cairo_t* cr) : m_cr(cairo_reference(cr)) {}

CGContext::~CGContext()
{
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_bitmap);
}

void CGContext::drawImage(cairo_surface_t* image, CGRect rect, CGBlendMode mode, double alpha)
{
    if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const int pw = cairo_image_surface_get_width(image), ph = cairo_image_surface_get_height(image);
    if (!m_cr || pw <= 0 || ph <= 0 || !finite(rect))
        return;
    // A degenerate scale would leave the cairo context in an error state for good.
    const double sx = rect.size.width / pw, sy = rect.size.height / ph;
    // Magnitudes are tested, so a negative width or height passes and mirrors the image.
    auto usable = [](double s) { return std::fabs(s) >= 1e-9 && std::fabs(s) <= 1e9; };
    if (!usable(sx) || !usable(sy))
        return;
    // clamp would let NaN through, and `alpha < 1` would then be false and paint at full strength.
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    const cairo_operator_t op = CGBlendModeToCairo(mode);
    const cairo_filter_t filter = filterFor(m_quality);

    cairo_save(m_cr);
    cairo_rectangle(m_cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // Must come before the translate and scale: rect is in points, and afterwards user space
    // counts image pixels.
    cairo_clip(m_cr);
    cairo_translate(m_cr, rect.origin.x, rect.origin.y);
    cairo_scale(m_cr, sx, sy); // user space is now image pixels

    cairo_surface_t* reduced = nullptr;
    if (filter == CAIRO_FILTER_GOOD || filter == CAIRO_FILTER_BEST) {
        const auto [tw, th] = reducedSize(m_cr, pw, ph);
        if (tw != pw || th != ph)
            reduced = uikit::downsampleByAreaAverage(image, tw, th);
        // Shrinking 1000 pixels to 10 makes this a scale of 100, so the reduced pixels still fill
        // the rectangle. If the reduction fails, reduced stays null and the original is drawn.
        if (reduced)
            cairo_scale(m_cr, static_cast<double>(pw) / tw, static_cast<double>(ph) / th);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(reduced ? reduced : image);
    cairo_pattern_set_filter(pattern, filter);
    // The clip bounds the drawing; padding keeps the edges from fading into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(m_cr, pattern);
    if (op == CAIRO_OPERATOR_SOURCE && alpha < 1) {
        // Copy with a global alpha leaves the faded image alone under the rectangle; cairo's
        // source operator would instead mix it with what was there.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        cairo_paint_with_alpha(m_cr, alpha);
    } else {
        cairo_set_operator(m_cr, op);
        if (alpha < 1)
            cairo_paint_with_alpha(m_cr, alpha);
        else
            cairo_paint(m_cr);
    }
    cairo_restore(m_cr);
    cairo_pattern_destroy(pattern);
    // Null when nothing was reduced, which cairo accepts.
    cairo_surface_destroy(reduced);
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality)
{
    if (c)
        c->setInterpolationQuality(quality);
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) { return c ? c->interpolationQuality() : kCGInterpolationDefault; }

void* CGBitmapContextGetData(CGContextRef c)
{
    if (!c || !c->bitmap())
        return nullptr;
    cairo_surface_flush(c->bitmap());
    return cairo_image_surface_get_data(c->bitmap());
}

size_t CGBitmapContextGetWidth(CGContextRef c)
{
    return c && c->bitmap() ? static_cast<size_t>(cairo_image_surface_get_width(c->bitmap())) : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef c)
{
    return c && c->bitmap() ? static_cast<size_t>(cairo_image_surface_get_height(c->bitmap())) : 0;
}

// Rows may be padded, so step from row to row by this rather than by width × 4.
size_t CGBitmapContextGetBytesPerRow(CGContextRef c)
{
    return c && c->bitmap() ? static_cast<size_t>(cairo_image_surface_get_stride(c->bitmap())) : 0;
}
