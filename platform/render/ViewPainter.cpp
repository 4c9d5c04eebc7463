#include "ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

#include "BlurPainter.h"
#include "ImagePainter.h"
#include "LabelPainter.h"
#include "Placement.h"
#include "SubtreePieces.h"

namespace render {

namespace {

bool isVisible(const UIView& view) { return !view.isHidden() && presentedAlphaOf(view) > 0; }

bool hasContent(const UIView& view)
{
    return dynamic_cast<const UILabel*>(&view) || dynamic_cast<const UIImageView*>(&view) ||
           dynamic_cast<const UIVisualEffectView*>(&view) || dynamic_cast<const CircularProgressView*>(&view);
}

} // namespace

void ViewPainter::paint(const UIView& view, std::span<const size_t> from) { paintView(view, Ink{}, from); }

void ViewPainter::paintOnly(const UIView& view, std::span<const size_t> path) { paintView(view, Ink{}, path, true); }

void ViewPainter::paintView(const UIView& view, Ink ink, std::span<const size_t> from, bool only)
{
    if (view.isHidden())
        return;
    const double alpha = presentedAlphaOf(view);
    if (m_groupEveryFade ? !(alpha > 0) : alpha * ink.alpha * m_groupAlpha < kFaint)
        return;
    const auto p = Placement::of(view);
    if (!p)
        return;
    cairo_save(m_cr);
    if (!drawing::transformSafely(m_cr, p->toSuperview)) {
        cairo_restore(m_cr);
        return;
    }
    const Way way = choose(view, *p, ink, alpha);
    const double outerGroupAlpha = m_groupAlpha;
    if (way == Way::Group) {
        clipToSubtree(view);
        m_backdrop.pushGroup(m_cr, ink.alpha, ink.op);
        m_groupAlpha *= ink.alpha;
    }
    // What the view's own paint and its subviews take: a group holds them at full strength.
    const Ink inside = way == Way::Group ? Ink{} : ink;
    const bool huge = !drawing::deviceBox(m_cr, p->bounds).isWithin(drawing::kDeviceLimit);
    // A clipping view cuts its own content (an aspect-filled image) as well as its subviews.
    bool shows = true, softClip = false;
    if (view.clipsToBounds()) {
        const CGRect clip = huge ? drawing::visiblePart(m_cr, p->bounds, m_screen) : p->bounds;
        const double radius = huge ? 0.0 : cornerRadiusOf(view);
        shows = drawing::roundedRect(m_cr, clip, radius);
        if (shows) {
            softClip = radius > 0 || !drawing::isPixelAligned(m_cr, clip);
            cairo_clip(m_cr);
        }
    }
    m_softClips += softClip;
    if (shows && from.empty())
        paintOwn(view, *p, way == Way::OnBlack ? Ink{inside.alpha, CAIRO_OPERATOR_OVER, true} : inside, huge);
    // On its black background, the rest is added at the view's alpha.
    const Ink sub = way == Way::OnBlack ? Ink{inside.alpha, CAIRO_OPERATOR_ADD, false} : inside;
    const auto& subviews = view.subviews();
    const size_t first = from.empty() ? 0 : from[0];
    const size_t last = only && !from.empty() ? std::min(first + 1, subviews.size()) : subviews.size();
    for (size_t i = first; shows && i < last; ++i)
        paintView(*subviews[i], sub, i == first && !from.empty() ? from.subspan(1) : std::span<const size_t>{}, only && i == first);
    m_softClips -= softClip;
    if (way == Way::Group) {
        m_groupAlpha = outerGroupAlpha;
        m_backdrop.popGroup(m_cr);
    }
    cairo_restore(m_cr);
}

ViewPainter::Way ViewPainter::choose(const UIView& view, const Placement& p, Ink& ink, double alpha) const
{
    if (m_groupEveryFade) {
        // A single coat takes the alpha itself; anything else is a group painted at it.
        ink = {alpha, CAIRO_OPERATOR_OVER, false};
        return alpha < 1 && !drawsAsOneLayer(view) ? Way::Group : Way::Direct;
    }
    ink.alpha *= alpha;
    // Under a clip with soft edges a group's pixels along them are cut twice, inside the group
    // and again as it is painted down; such a fade stays a group so that its edges stay as
    // they have always been drawn.
    if (alpha < 1 && m_softClips > 0 && !drawsAsOneLayer(view)) {
        ink.apart = false;
        return Way::Group;
    }
    if ((ink.alpha >= 1 && ink.op == CAIRO_OPERATOR_OVER) || ink.apart)
        return Way::Direct;
    if (SubtreePieces(m_cr, view, p.bounds, ink.alpha * m_groupAlpha, m_screen).areApart()) {
        ink.apart = true;
        return Way::Direct;
    }
    if (ink.op == CAIRO_OPERATOR_OVER && hasBlackBacking(view, p, ink.alpha))
        return Way::OnBlack;
    return Way::Group;
}

bool ViewPainter::hasBlackBacking(const UIView& view, const Placement& p, double alpha) const
{
    // Adding is exact only onto the opaque screen itself, over pixels the background covers
    // whole, with each subview's pieces on nothing but that background, and with no clip
    // above whose soft edges a group would have cut twice.
    const UIColor* background = view.backgroundColor();
    if (m_backdrop.hasOpenGroups() || m_softClips > 0 || !background || !(background->alpha >= 1) || background->red > 0 || background->green > 0 ||
        background->blue > 0 || cornerRadiusOf(view) > 0 || hasContent(view))
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    const drawing::DeviceBox box = drawing::deviceBox(m_cr, p.bounds);
    if (m.xy != 0 || m.yx != 0 || !box.isWithin(drawing::kDeviceLimit))
        return false;
    const drawing::DeviceBox shown = box.intersected(m_screen);
    const SubtreePieces::Box covered{static_cast<int>(std::ceil(shown.x0)), static_cast<int>(std::ceil(shown.y0)),
                                     static_cast<int>(std::floor(shown.x1)), static_cast<int>(std::floor(shown.y1))};
    std::vector<SubtreePieces::Box> units;
    for (const auto& sub : view.subviews()) {
        const double a = alpha * m_groupAlpha * presentedAlphaOf(*sub);
        const auto sp = Placement::of(*sub);
        if (sub->isHidden() || a < kFaint || !sp)
            continue;
        cairo_save(m_cr);
        bool placed = drawing::transformSafely(m_cr, sp->toSuperview);
        const SubtreePieces::Box extent = placed ? SubtreePieces(m_cr, *sub, sp->bounds, a, m_screen).extent() : SubtreePieces::Box{};
        cairo_restore(m_cr);
        if (!placed || extent.isEmpty())
            continue;
        if (!covered.contains(extent))
            return false;
        for (const auto& other : units)
            if (other.meets(extent))
                return false;
        units.push_back(extent);
    }
    return true;
}

void ViewPainter::paintOwn(const UIView& view, const Placement& p, Ink ink, bool huge, bool content)
{
    cairo_set_operator(m_cr, ink.op);
    if (UIColor* background = view.backgroundColor()) {
        const CGRect rect = huge ? drawing::visiblePart(m_cr, p.bounds, m_screen) : p.bounds;
        if (drawing::setColour(m_cr, background, ink.alpha) && drawing::roundedRect(m_cr, rect, huge ? 0.0 : cornerRadiusOf(view)))
            cairo_fill(m_cr);
    }
    // Content at a size cairo cannot take shows nothing; the background stands for the view.
    if (huge || !content)
        return;
    // While a size animation runs, the content laid out for the model bounds is stretched
    // over the presented ones, as a layer's contents are.
    const CGSize model = view.bounds().size;
    if (!(model.width > 0) || !(model.height > 0) || !std::isfinite(model.width) || !std::isfinite(model.height))
        return;
    const CGPoint o = p.bounds.origin;
    const double sx = p.bounds.size.width / model.width, sy = p.bounds.size.height / model.height;
    if (sx == 1 && sy == 1) {
        paintContent(view, ink);
        return;
    }
    if (!(sx > 0) || !(sy > 0))
        return;
    cairo_save(m_cr);
    if (drawing::transformSafely(m_cr, cairo_matrix_t{sx, 0, 0, sy, o.x - sx * o.x, o.y - sy * o.y}))
        paintContent(view, ink);
    cairo_restore(m_cr);
}

void ViewPainter::paintContent(const UIView& view, Ink ink)
{
    if (auto* label = dynamic_cast<const UILabel*>(&view)) {
        LabelPainter::paint(m_cr, *label, ink.alpha);
    } else if (auto* image = dynamic_cast<const UIImageView*>(&view)) {
        ImagePainter::paint(m_cr, *image, ink.alpha, m_screen, m_images);
    } else if (auto* blur = dynamic_cast<const UIVisualEffectView*>(&view)) {
        const CGRect shape = view.bounds();
        BlurPainter::paint(m_cr, m_backdrop, *blur, shape, view.clipsToBounds() ? cornerRadiusOf(view) : 0.0, m_screen, ink.alpha, m_blurs);
    } else if (auto* ring = dynamic_cast<const CircularProgressView*>(&view)) {
        ring->drawInto(m_cr); // several coats: never given an alpha below 1 (see SubtreePieces)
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
        const auto p = Placement::of(*sub);
        if (!isVisible(*sub) || !p)
            continue;
        cairo_save(m_cr);
        if (drawing::transformSafely(m_cr, p->toSuperview)) {
            // Presented sizes, so a view growing in an animation is covered.
            unite(p->bounds);
            addSubtreeBox(*sub, box, depth + 1);
        }
        cairo_restore(m_cr);
    }
}

} // namespace render
