#include "ImagePainter.h"

#include <algorithm>
#include <cmath>

namespace render {

void ImagePainter::paint(cairo_t* cr, const UIImageView& view, double alpha, const drawing::DeviceBox& screen)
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
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    cairo_matrix_t toImage{sx, 0, 0, sy, -r.origin.x * sx, -r.origin.y * sy};
    cairo_pattern_set_matrix(pattern, &toImage);
    // Bilinear is exact enough from a little below the image's own size upwards; smaller than
    // that, the slower filter averages the pixels each one covers instead of skipping them.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double devicePerImagePixel = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx) / (sx * sy));
    cairo_pattern_set_filter(pattern, devicePerImagePixel >= 0.75 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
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
