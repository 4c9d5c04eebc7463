/*
 * Walks the view tree once, in the constructor, turning what each view paints into pixel boxes;
 * areApart and extent then only read that list. The walk moves cr into each subview's space and
 * restores it afterwards, so rects are converted under the transformation they are drawn with. An
 * extent that is not finite, or a walk cut short, sets m_unbounded, and both answers then assume
 * the worst.
 */
#include "SubtreePieces.h"

#include <algorithm>
#include <cmath>

#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

#include "Placement.h"

namespace render {

SubtreePieces::SubtreePieces(cairo_t* cr, const UIView& view, CGRect presented, double alpha, const drawing::DeviceBox& screen, bool own)
    : m_screen(screen)
{
    if (own)
        addOwn(cr, view, presented);
    addView(cr, view, alpha, 0);
}

SubtreePieces::Box SubtreePieces::pixelsOf(const drawing::DeviceBox& box, const drawing::DeviceBox& screen)
{
    const drawing::DeviceBox b = box.intersected(screen);
    if (!b.isFinite() || b.isEmpty())
        return {};
    // Edges round outwards: 10.2 to 20.1 becomes [10, 21), so pieces that share only a partly
    // covered pixel still meet. Clipping to the screen beforehand bounds the casts to int.
    return {static_cast<int>(std::floor(b.x0)), static_cast<int>(std::floor(b.y0)), static_cast<int>(std::ceil(b.x1)),
            static_cast<int>(std::ceil(b.y1))};
}

void SubtreePieces::add(cairo_t* cr, CGRect rect, bool overlapsItself)
{
    const drawing::DeviceBox b = drawing::deviceBox(cr, rect);
    if (!b.isFinite()) {
        m_unbounded = true;
        return;
    }
    const Box box = pixelsOf(b, m_screen);
    if (!box.isEmpty())
        m_pieces.push_back({box, overlapsItself});
}

void SubtreePieces::addOwn(cairo_t* cr, const UIView& view, CGRect presented)
{
    // A label with both a background and text adds the same rect twice; the two boxes meet, so
    // areApart refuses it.
    if (const UIColor* background = view.backgroundColor(); background && background->alpha > 0)
        add(cr, presented);
    if (auto* label = dynamic_cast<const UILabel*>(&view)) {
        if (!label->text().empty())
            add(cr, presented);
    } else if (auto* image = dynamic_cast<const UIImageView*>(&view)) {
        if (!image->image())
            return;
        // The image rect is laid out for the model bounds, stretched over the presented ones.
        const CGSize model = view.bounds().size;
        const CGRect r = image->imageRect();
        if (!(model.width > 0) || !(model.height > 0)) {
            add(cr, presented);
            return;
        }
        // The origin stays fixed while the rest stretches: with origin 0, a model width of 100
        // presented at 200 gives sx = 2, and an image from 10 to 60 lands on 20 to 120.
        const double sx = presented.size.width / model.width, sy = presented.size.height / model.height;
        const CGPoint o = presented.origin;
        // Clipped or not, the image cannot reach past its rect.
        add(cr, CGRectMake(o.x + sx * (r.origin.x - o.x), o.y + sy * (r.origin.y - o.y), sx * r.size.width, sy * r.size.height));
    } else if (auto* blur = dynamic_cast<const UIVisualEffectView*>(&view)) {
        if (blur->effect())
            add(cr, presented);
    } else if (dynamic_cast<const CircularProgressView*>(&view)) {
        // Its strokes keep within the bounds (the radius leaves room for the widest).
        add(cr, presented, true);
    }
}

void SubtreePieces::addView(cairo_t* cr, const UIView& view, double alpha, int depth)
{
    if (depth > 64 || m_pieces.size() > kMaxPieces) {
        m_unbounded = true;
        return;
    }
    for (const auto& sub : view.subviews()) {
        // Alphas multiply down the tree, so two nested views at 0.05 give 0.0025, below kFaint,
        // and the inner one is skipped with its subviews.
        const double a = alpha * presentedAlphaOf(*sub);
        if (sub->isHidden() || a < kFaint)
            continue;
        const auto p = Placement::of(*sub);
        if (!p)
            continue;
        cairo_save(cr);
        if (drawing::transformSafely(cr, p->toSuperview)) {
            // Its own pieces with the presented size, as it is drawn.
            addOwn(cr, *sub, p->bounds);
            addView(cr, *sub, a, depth + 1);
        }
        cairo_restore(cr);
    }
}

bool SubtreePieces::areApart() const
{
    if (m_unbounded || m_pieces.size() > kMaxPieces)
        return false;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (m_pieces[i].overlapsItself)
            return false;
        for (size_t j = i + 1; j < m_pieces.size(); ++j)
            if (m_pieces[i].box.meets(m_pieces[j].box))
                return false;
    }
    return true;
}

SubtreePieces::Box SubtreePieces::extent() const
{
    if (m_unbounded)
        return pixelsOf(m_screen, m_screen);
    Box e;
    for (const Piece& p : m_pieces) {
        // The first box replaces the empty one; uniting with its zeros would stretch a piece at 50
        // to 60 back to the device origin.
        if (e.isEmpty()) {
            e = p.box;
            continue;
        }
        e = {std::min(e.x0, p.box.x0), std::min(e.y0, p.box.y0), std::max(e.x1, p.box.x1), std::max(e.y1, p.box.y1)};
    }
    return e;
}

} // namespace render
