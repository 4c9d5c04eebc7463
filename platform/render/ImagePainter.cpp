#include "ImagePainter.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// The image's pixels as a pattern over user space through `toImage`, padded at its edges.
cairo_pattern_t* imagePattern(cairo_surface_t* pixels, const cairo_matrix_t& toImage, cairo_filter_t filter)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    cairo_pattern_set_matrix(pattern, &toImage);
    cairo_pattern_set_filter(pattern, filter);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

// `pattern` painted as the view shows its image, at `alpha`: a template's shape in the view's
// tint colour, any other image as it is. The pattern is the caller's still.
void paintImage(cairo_t* cr, const UIImageView& view, cairo_pattern_t* pattern, double alpha)
{
    if (view.drawsAsTemplate()) {
        if (drawing::setColour(cr, view.effectiveTintColor().get(), alpha))
            cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
    }
}

// The image shrunk once to the device pixels of `shown` (a rectangle of user space), the
// coverage of its edges baked in, and painted from there pixel for pixel within those pixels'
// whole box: the only clip left to apply is the one already set, which for a view on the screen
// is whole pixels or none. False when the transform is not upright: the image is then drawn
// directly.
bool paintShrunk(cairo_t* cr, const UIImageView& view, double alpha, cairo_surface_t* pixels, const cairo_matrix_t& toImage,
                 const cairo_matrix_t& ctm, const CGRect& shown, ScaledImageCache& cache)
{
    if (ctm.xy != 0 || ctm.yx != 0)
        return false;
    double x0 = shown.origin.x, y0 = shown.origin.y, x1 = shown.origin.x + shown.size.width, y1 = shown.origin.y + shown.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_user_to_device(cr, &cx0, &cy0);
    cairo_user_to_device(cr, &cx1, &cy1);
    const double left = std::max(std::floor(std::min(x0, x1)), std::floor(std::min(cx0, cx1)));
    const double top = std::max(std::floor(std::min(y0, y1)), std::floor(std::min(cy0, cy1)));
    const double right = std::min(std::ceil(std::max(x0, x1)), std::ceil(std::max(cx0, cx1)));
    const double bottom = std::min(std::ceil(std::max(y0, y1)), std::ceil(std::max(cy0, cy1)));
    if (!(right > left && bottom > top))
        return true; // nothing of it can show
    if (!(left >= -drawing::kDeviceLimit && right <= drawing::kDeviceLimit && top >= -drawing::kDeviceLimit &&
          bottom <= drawing::kDeviceLimit))
        return false;
    const ScaledImageCache::Key key{pixels,
                                    toImage,
                                    ctm,
                                    shown,
                                    static_cast<int>(left),
                                    static_cast<int>(top),
                                    static_cast<int>(right),
                                    static_cast<int>(bottom)};
    cairo_surface_t* picture = cache.find(key, [&](cairo_surface_t* into) {
        cairo_t* small = cairo_create(into);
        cairo_matrix_t placed = ctm;
        placed.x0 -= left;
        placed.y0 -= top;
        cairo_set_matrix(small, &placed);
        cairo_rectangle(small, shown.origin.x, shown.origin.y, shown.size.width, shown.size.height);
        cairo_clip(small);
        cairo_pattern_t* source = imagePattern(pixels, toImage, CAIRO_FILTER_GOOD);
        cairo_set_operator(small, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(small, source);
        cairo_paint(small);
        cairo_pattern_destroy(source);
        cairo_destroy(small);
    });
    if (!picture)
        return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t toPicture;
    cairo_matrix_init_translate(&toPicture, -left, -top);
    cairo_pattern_set_matrix(pattern, &toPicture);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    paintImage(cr, view, pattern, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    return true;
}

} // namespace

void ImagePainter::paint(cairo_t* cr, const UIImageView& view, double alpha, const drawing::DeviceBox& screen, ScaledImageCache* cache)
{
    UIImage* image = view.image();
    const CGRect r = view.imageRect();
    if (!image || !drawing::isFinite(r) || !(r.size.width > 0) || !(r.size.height > 0))
        return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // A drawing that can be made at any size is made at the size it shows, when that is smaller.
    cairo_surface_t* pixels = nullptr;
    if (ctm.xy == 0 && ctm.yx == 0) {
        const double dw = std::round(std::fabs(ctm.xx) * r.size.width), dh = std::round(std::fabs(ctm.yy) * r.size.height);
        pixels = dw >= 1 && dh >= 1 && dw < drawing::kDeviceLimit && dh < drawing::kDeviceLimit
                     ? image->pixelsAtSize(static_cast<int>(dw), static_cast<int>(dh))
                     : image->surface();
    } else {
        pixels = image->surface();
    }
    if (!pixels || cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const int pw = cairo_image_surface_get_width(pixels), ph = cairo_image_surface_get_height(pixels);
    if (pw <= 0 || ph <= 0)
        return;
    const double sx = pw / r.size.width, sy = ph / r.size.height;
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return;
    // Only the part that can show is handed to cairo (an aspect-fill image may be huge).
    const CGRect shown = drawing::deviceBox(cr, r).isWithin(drawing::kDeviceLimit) ? r : drawing::visiblePart(cr, r, screen);
    if (!(shown.size.width > 0))
        return;

    const cairo_matrix_t toImage{sx, 0, 0, sy, -r.origin.x * sx, -r.origin.y * sy};
    // Bilinear is exact enough from a little below the image's own size upwards; smaller than
    // that, the slower filter averages the pixels each one covers instead of skipping them.
    const double devicePerImagePixel = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx) / (sx * sy));
    const cairo_filter_t filter = devicePerImagePixel >= 0.75 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD;
    if (filter == CAIRO_FILTER_GOOD && cache && paintShrunk(cr, view, alpha, pixels, toImage, ctm, shown, *cache))
        return;

    cairo_save(cr);
    cairo_rectangle(cr, shown.origin.x, shown.origin.y, shown.size.width, shown.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pattern = imagePattern(pixels, toImage, filter);
    paintImage(cr, view, pattern, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

} // namespace render
