#include "ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

#include "BlurPainter.h"
#include "ImagePainter.h"
#include "LabelPainter.h"

namespace render {

struct ViewPainter::Placement {
    cairo_matrix_t toSuperview; // bounds coordinates to the superview's
    CGRect bounds;              // model origin, presented size
};

namespace {

double presentedAlphaOf(const UIView& view)
{
    double a = view.presentedAlpha();
    return std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 0.0;
}

bool isVisible(const UIView& view) { return !view.isHidden() && presentedAlphaOf(view) > 0; }

double cornerRadiusOf(const UIView& view)
{
    double r = view.layer()->cornerRadius();
    return std::isfinite(r) && r > 0 ? r : 0.0;
}

} // namespace

bool ViewPainter::place(const UIView& view, Placement& out) const
{
    const CGPoint c = view.presentedCenter();
    CGSize s = view.presentedSize();
    const CGAffineTransform t = view.presentedTransform();
    const CGPoint o = view.bounds().origin;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(s.width) || !std::isfinite(s.height) || !drawing::isFinite(t) ||
        !std::isfinite(o.x) || !std::isfinite(o.y))
        return false;
    s = {std::max(0.0, s.width), std::max(0.0, s.height)};
    // p_super = T (p - origin - size / 2) + centre: the transform applies about the centre.
    const double px = -o.x - s.width / 2, py = -o.y - s.height / 2;
    out.toSuperview = {t.a, t.b, t.c, t.d, t.a * px + t.c * py + t.tx + c.x, t.b * px + t.d * py + t.ty + c.y};
    out.bounds = {o, s};
    return true;
}

void ViewPainter::paint(const UIView& view, std::optional<size_t> fromSubview)
{
    if (!isVisible(view))
        return;
    Placement p;
    if (!place(view, p))
        return;
    cairo_save(m_cr);
    if (!drawing::transformSafely(m_cr, p.toSuperview)) {
        cairo_restore(m_cr);
        return;
    }
    const double alpha = presentedAlphaOf(view);
    const bool group = alpha < 1 && !drawsAsOneLayer(view);
    if (group) {
        clipToSubtree(view);
        m_backdrop.pushGroup(m_cr, alpha);
    }
    const bool huge = !drawing::deviceBox(m_cr, p.bounds).isWithin(drawing::kDeviceLimit);
    // A clipping view cuts its own content (an aspect-filled image) as well as its subviews.
    bool shows = true;
    if (view.clipsToBounds()) {
        const CGRect clip = huge ? drawing::visiblePart(m_cr, p.bounds, m_screen) : p.bounds;
        shows = drawing::roundedRect(m_cr, clip, huge ? 0.0 : cornerRadiusOf(view));
        if (shows)
            cairo_clip(m_cr);
    }
    if (shows && !fromSubview)
        paintOwn(view, p, group ? 1.0 : alpha, huge);
    const auto& subviews = view.subviews();
    for (size_t i = fromSubview.value_or(0); shows && i < subviews.size(); ++i)
        paint(*subviews[i]);
    if (group)
        m_backdrop.popGroup(m_cr);
    cairo_restore(m_cr);
}

void ViewPainter::paintOwn(const UIView& view, const Placement& p, double alpha, bool huge)
{
    if (UIColor* background = view.backgroundColor()) {
        const CGRect rect = huge ? drawing::visiblePart(m_cr, p.bounds, m_screen) : p.bounds;
        if (drawing::setColour(m_cr, background, alpha) && drawing::roundedRect(m_cr, rect, huge ? 0.0 : cornerRadiusOf(view)))
            cairo_fill(m_cr);
    }
    // Content at a size cairo cannot take shows nothing; the background stands for the view.
    if (huge)
        return;
    // While a size animation runs, the content laid out for the model bounds is stretched
    // over the presented ones, as a layer's contents are.
    const CGSize model = view.bounds().size;
    if (!(model.width > 0) || !(model.height > 0) || !std::isfinite(model.width) || !std::isfinite(model.height))
        return;
    const CGPoint o = p.bounds.origin;
    const double sx = p.bounds.size.width / model.width, sy = p.bounds.size.height / model.height;
    if (sx == 1 && sy == 1) {
        paintContent(view, alpha);
        return;
    }
    if (!(sx > 0) || !(sy > 0))
        return;
    cairo_save(m_cr);
    if (drawing::transformSafely(m_cr, cairo_matrix_t{sx, 0, 0, sy, o.x - sx * o.x, o.y - sy * o.y}))
        paintContent(view, alpha);
    cairo_restore(m_cr);
}

void ViewPainter::paintContent(const UIView& view, double alpha)
{
    if (auto* label = dynamic_cast<const UILabel*>(&view)) {
        LabelPainter::paint(m_cr, *label, alpha);
    } else if (auto* image = dynamic_cast<const UIImageView*>(&view)) {
        ImagePainter::paint(m_cr, *image, alpha, m_screen);
    } else if (auto* blur = dynamic_cast<const UIVisualEffectView*>(&view)) {
        const CGRect shape = view.bounds();
        BlurPainter::paint(m_cr, m_backdrop, *blur, shape, view.clipsToBounds() ? cornerRadiusOf(view) : 0.0, m_screen);
    } else if (auto* ring = dynamic_cast<const CircularProgressView*>(&view)) {
        ring->drawInto(m_cr);
    }
}

bool ViewPainter::drawsAsOneLayer(const UIView& view) const
{
    // A view whose drawing is one coat of paint (a background alone, or a label's text or an
    // image over nothing) can take its alpha directly; that saves a group the size of it.
    for (const auto& sub : view.subviews())
        if (isVisible(*sub))
            return false;
    const bool hasBackground = view.backgroundColor() && view.backgroundColor()->alpha > 0;
    if (dynamic_cast<const UILabel*>(&view) || dynamic_cast<const UIImageView*>(&view))
        return !hasBackground;
    return !dynamic_cast<const UIVisualEffectView*>(&view) && !dynamic_cast<const CircularProgressView*>(&view);
}

void ViewPainter::clipToSubtree(const UIView& view)
{
    // A group is as large as the clip; bounding it by what the subtree can cover keeps a small
    // faded view from costing a screen-sized group.
    constexpr double inf = std::numeric_limits<double>::infinity();
    drawing::DeviceBox box{inf, inf, -inf, -inf};
    addSubtreeBox(view, box, 0);
    box = box.intersected(m_screen);
    if (!box.isFinite())
        return;
    cairo_matrix_t ctm;
    cairo_get_matrix(m_cr, &ctm);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    if (box.isEmpty()) {
        cairo_rectangle(m_cr, 0, 0, 0, 0);
    } else {
        const double x0 = std::floor(box.x0) - 2, y0 = std::floor(box.y0) - 2;
        cairo_rectangle(m_cr, x0, y0, std::ceil(box.x1) + 2 - x0, std::ceil(box.y1) + 2 - y0);
    }
    cairo_clip(m_cr);
    cairo_set_matrix(m_cr, &ctm);
}

void ViewPainter::addSubtreeBox(const UIView& view, drawing::DeviceBox& box, int depth)
{
    auto unite = [&](CGRect r) {
        drawing::DeviceBox b = drawing::deviceBox(m_cr, r);
        if (!b.isFinite()) {
            box = m_screen; // unknown extent: no bound but the screen
            return;
        }
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
    };
    unite(view.bounds());
    if (auto* image = dynamic_cast<const UIImageView*>(&view))
        unite(image->imageRect());
    if (depth > 64) {
        box = m_screen;
        return;
    }
    for (const auto& sub : view.subviews()) {
        Placement p;
        if (!isVisible(*sub) || !place(*sub, p))
            continue;
        cairo_save(m_cr);
        if (drawing::transformSafely(m_cr, p.toSuperview)) {
            // Presented sizes, so a view growing in an animation is covered.
            unite(p.bounds);
            addSubtreeBox(*sub, box, depth + 1);
        }
        cairo_restore(m_cr);
    }
}

} // namespace render
