/*
 * Turns a view's presented geometry into a cairo matrix and bounds, and reduces its alpha and
 * corner radius to finite numbers that placementValues packs beside the raw geometry.
 */
#include "Placement.h"

#include <algorithm>
#include <cmath>

#include "AlphaOverride.h"
#include "Drawing.h"

namespace render {

std::optional<Placement> Placement::of(const UIView& view)
{
    const CGPoint c = view.presentedCenter();
    CGSize s = view.presentedSize();
    const CGAffineTransform t = view.presentedTransform();
    const CGPoint o = view.bounds().origin;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(s.width) || !std::isfinite(s.height) || !drawing::isFinite(t) ||
        !std::isfinite(o.x) || !std::isfinite(o.y))
        return std::nullopt;
    // Must follow the finite check: std::max(0.0, NaN) yields 0, which would pass a broken size
    // off as empty.
    s = {std::max(0.0, s.width), std::max(0.0, s.height)};
    // p_super = T (p - origin - size / 2) + centre: the transform applies about the centre.
    const double px = -o.x - s.width / 2, py = -o.y - s.height / 2;
    // With no transform, origin 0, size 100 x 50 and centre (200, 100), px is -50 and py -25, so
    // the translation is (150, 75).
    return Placement{{t.a, t.b, t.c, t.d, t.a * px + t.c * py + t.tx + c.x, t.b * px + t.d * py + t.ty + c.y}, {o, s}};
}

double presentedAlphaOf(const UIView& view)
{
    const double overridden = AlphaOverride::of(view);
    // A negative or NaN override falls back to the presented alpha.
    const double a = overridden >= 0 ? overridden : view.presentedAlpha();
    return std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 0.0;
}

double cornerRadiusOf(const UIView& view)
{
    const double r = view.layer()->cornerRadius();
    return std::isfinite(r) && r > 0 ? r : 0.0;
}

std::array<double, 17> placementValues(const UIView& view)
{
    const CGPoint c = view.presentedCenter();
    const CGSize s = view.presentedSize();
    const CGAffineTransform t = view.presentedTransform();
    const CGRect b = view.bounds();
    // Sizes stay unclamped here, unlike in Placement::of.
    return {c.x, c.y, s.width, s.height, t.a, t.b, t.c, t.d, t.tx, t.ty, presentedAlphaOf(view), view.clipsToBounds() ? 1.0 : 0.0,
            cornerRadiusOf(view), b.origin.x, b.origin.y, b.size.width, b.size.height};
}

} // namespace render
