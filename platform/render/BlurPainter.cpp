/*
 * Paints a blurred, tinted copy of the backdrop into a rounded shape. The pixels around the shape
 * are sampled and shrunk, then blurred and washed while small, and scaled back up through a
 * pattern. With a cache, the result goes into a picture that later frames can paint again; without
 * one it is painted straight to the target.
 */
#include "BlurPainter.h"

#include <algorithm>
#include <cmath>

#include "BoxBlur.h"

namespace render {

namespace {

// Pixels per point of the current transformation (its mean scale).
double deviceScale(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The root of the determinant's magnitude ignores rotation and mirroring: scales of 2 and 2
    // give √4 = 2.
    return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

} // namespace

void BlurPainter::paint(cairo_t* cr, const Backdrop& backdrop, const UIVisualEffectView& view, CGRect shape, double radius,
                        const drawing::DeviceBox& screen, double alpha, BlurCache* cache)
{
    UIBlurEffect* effect = view.effect();
    if (!effect)
        return;
    const UIBlurEffect::Appearance look = effect->appearance();
    drawing::DeviceBox box = drawing::deviceBox(cr, shape).intersected(screen);
    if (!box.isFinite() || box.isEmpty())
        return;

    // The blur radius is the Gaussian's reach; its sigma is half of that.
    const double sigma = std::clamp(look.blurRadius / 2 * deviceScale(cr), 0.0, 400.0);
    // A wide blur hides lost detail, so it is worked out on fewer pixels: sigma 6 gives factor 2,
    // and sigma 20 gives 8, held to 4.
    const int factor = std::clamp(static_cast<int>(sigma / 2.5), 1, 4);
    const double pad = std::ceil(2.5 * sigma); // what lies farther out weighs under 1 %
    // The padded area is cut to the screen, as compose requires.
    const int x0 = static_cast<int>(std::max(screen.x0, std::floor(box.x0 - pad)));
    const int y0 = static_cast<int>(std::max(screen.y0, std::floor(box.y0 - pad)));
    const int x1 = static_cast<int>(std::min(screen.x1, std::ceil(box.x1 + pad)));
    const int y1 = static_cast<int>(std::min(screen.y1, std::ceil(box.y1 + pad)));
    if (x1 <= x0 || y1 <= y0)
        return;

    Surface small;
    if (backdrop.hasOpenGroups()) {
        Surface composed = backdrop.compose(x0, y0, x1 - x0, y1 - y0);
        small = BoxBlur::downsample(composed.get(), 0, 0, x1 - x0, y1 - y0, factor);
    } else {
        small = BoxBlur::downsample(backdrop.screen(), x0, y0, x1 - x0, y1 - y0, factor);
    }
    if (!small)
        return;
    const double inv = 1.0 / factor;
    // Maps device pixels to small ones: with x0 = 40 and factor 4, device x 44 lands on 11 − 10 =
    // 1.
    const cairo_matrix_t toSmall{inv, 0, 0, inv, -x0 * inv, -y0 * inv};
    // This changes small in place, so it may run only once per paint, and only after find and keep
    // have seen the unblurred pixels that serve as the cache's comparison.
    auto spread = [&](cairo_t* to, const cairo_matrix_t& m) {
        // The wash goes on before the picture is spread back out: the same result (the
        // spreading is linear), on the small picture's few pixels.
        BoxBlur::blur(small, sigma / factor);
        BoxBlur::wash(small, look.white, look.alpha);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(small.get());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(to, pattern);
        cairo_pattern_destroy(pattern);
    };

    cairo_save(cr);
    drawing::roundedRect(cr, shape, radius);
    cairo_clip(cr);
    // The clip is already fixed in device space, so resetting the matrix leaves the shape alone
    // and lets the rest work in device pixels.
    cairo_identity_matrix(cr);
    if (!cache) {
        spread(cr, toSmall);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
        cairo_restore(cr);
        return;
    }
    const int bx0 = static_cast<int>(std::floor(box.x0)), by0 = static_cast<int>(std::floor(box.y0));
    const int bx1 = static_cast<int>(std::ceil(box.x1)), by1 = static_cast<int>(std::ceil(box.y1));
    const BlurCache::Key key{x0, y0, x1, y1, factor, sigma, look.white, look.alpha, bx0, by0, bx1, by1};
    cairo_surface_t* picture = cache->find(key, small);
    if (!picture && (picture = cache->keep(key, small))) {
        cairo_t* to = cairo_create(picture);
        cairo_matrix_t m = toSmall;
        cairo_matrix_t shift;
        cairo_matrix_init_translate(&shift, bx0, by0);
        // The shift applies first: the picture's pixel (0, 0) becomes device (bx0, by0), then goes
        // through toSmall.
        cairo_matrix_multiply(&m, &shift, &m);
        spread(to, m);
        // SOURCE replaces what a reused picture still holds instead of blending over it.
        cairo_set_operator(to, CAIRO_OPERATOR_SOURCE);
        cairo_paint(to);
        cairo_destroy(to);
        cairo_surface_flush(picture);
    }
    if (picture) {
        cairo_set_source_surface(cr, picture, bx0, by0);
        // The view's alpha is applied here and is not part of the key, so a fade over a still
        // backdrop reuses the same picture.
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
    }
    cairo_restore(cr);
}

} // namespace render
