#include "ImagePainter.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// The image shrunk once to the device pixels of the current clip, as a pattern placed on them
// pixel for pixel; null when the picture cannot be kept (a clip off the device's range, a
// transform that is not upright).
cairo_pattern_t* shrunk(cairo_t* cr, cairo_surface_t* pixels, const cairo_matrix_t& toImage, const cairo_matrix_t& ctm,
                        ScaledImageCache& cache)
{
    if (ctm.xy != 0 || ctm.yx != 0)
        return nullptr;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const double left = std::floor(std::min(x0, x1)), top = std::floor(std::min(y0, y1));
    const double right = std::ceil(std::max(x0, x1)), bottom = std::ceil(std::max(y0, y1));
    if (!(left >= -drawing::kDeviceLimit && right <= drawing::kDeviceLimit && top >= -drawing::kDeviceLimit &&
          bottom <= drawing::kDeviceLimit && right > left && bottom > top))
        return nullptr;
    const ScaledImageCache::Key key{pixels, toImage, ctm, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                                    static_cast<int>(bottom)};
    cairo_surface_t* picture = cache.find(key, [&](cairo_surface_t* into) {
        cairo_t* small = cairo_create(into);
        cairo_matrix_t placed = ctm;
        placed.x0 -= left;
        placed.y0 -= top;
        cairo_set_matrix(small, &placed);
        cairo_pattern_t* source = cairo_pattern_create_for_surface(pixels);
        cairo_pattern_set_matrix(source, &toImage);
        cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
        cairo_set_operator(small, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(small, source);
        cairo_paint(small);
        cairo_pattern_destroy(source);
        cairo_destroy(small);
    });
    if (!picture)
        return nullptr;
    // User space to the picture's pixels: to the device, then to the box's corner.
    cairo_matrix_t toPicture = ctm;
    toPicture.x0 -= left;
    toPicture.y0 -= top;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    cairo_pattern_set_matrix(pattern, &toPicture);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

} // namespace

void ImagePainter::paint(cairo_t* cr, const UIImageView& view, double alpha, const drawing::DeviceBox& screen, ScaledImageCache* cache)
{
    UIImage* image = view.image();
    cairo_surface_t* pixels = image ? image->surface() : nullptr;
    if (!pixels || cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const int pw = cairo_image_surface_get_width(pixels), ph = cairo_image_surface_get_height(pixels);
    const CGRect r = view.imageRect();
    if (pw <= 0 || ph <= 0 || !drawing::isFinite(r) || !(r.size.width > 0) || !(r.size.height > 0))
        return;
    const double sx = pw / r.size.width, sy = ph / r.size.height;
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return;
    // Only the part that can show is handed to cairo (an aspect-fill image may be huge).
    const CGRect shown = drawing::deviceBox(cr, r).isWithin(drawing::kDeviceLimit) ? r : drawing::visiblePart(cr, r, screen);
    if (!(shown.size.width > 0))
        return;

    cairo_save(cr);
    cairo_rectangle(cr, shown.origin.x, shown.origin.y, shown.size.width, shown.size.height);
    cairo_clip(cr);
    const cairo_matrix_t toImage{sx, 0, 0, sy, -r.origin.x * sx, -r.origin.y * sy};
    // Bilinear is exact enough from a little below the image's own size upwards; smaller than
    // that, the slower filter averages the pixels each one covers instead of skipping them.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double devicePerImagePixel = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx) / (sx * sy));
    const cairo_filter_t filter = devicePerImagePixel >= 0.75 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD;
    cairo_pattern_t* pattern = nullptr;
    if (filter == CAIRO_FILTER_GOOD && cache)
        pattern = shrunk(cr, pixels, toImage, ctm, *cache);
    if (!pattern) {
        pattern = cairo_pattern_create_for_surface(pixels);
        cairo_pattern_set_matrix(pattern, &toImage);
        cairo_pattern_set_filter(pattern, filter);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    if (view.drawsAsTemplate()) {
        if (drawing::setColour(cr, view.effectiveTintColor().get(), alpha))
            cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

} // namespace render
