/*
 * Searches the windows from the last, drawn on top, to the first for a view that hides all beneath
 * it, so that drawing and keying can start there. The answer holds indices into the list passed
 * in, so callers must go on using that same list.
 */
#include "ScreenCover.h"

#include "Placement.h"

namespace render {

namespace {

bool isOpaque(const UIColor* c) { return c && c->alpha >= 1; }

// A view that hides everything beneath it: shown, fully opaque, upright, covering the screen.
bool coversScreen(const UIView& view, CGRect screen, CGPoint offset)
{
    // A rounded corner would let what lies beneath show through at the screen's corners.
    if (view.isHidden() || !(presentedAlphaOf(view) >= 1) || !isOpaque(view.backgroundColor()) ||
        !CGAffineTransformIsIdentity(view.presentedTransform()) || view.layer()->cornerRadius() > 0)
        return false;
    CGRect f = view.presentedFrame();
    f.origin.x += offset.x, f.origin.y += offset.y;
    return f.minX() <= screen.minX() && f.minY() <= screen.minY() && f.maxX() >= screen.maxX() && f.maxY() >= screen.maxY();
}

} // namespace

ScreenCover ScreenCover::of(const std::vector<rt::Ref<UIWindow>>& windows, CGRect screen)
{
    for (size_t i = windows.size(); i-- > 0;) {
        const UIWindow& w = *windows[i];
        if (w.isHidden() || !(presentedAlphaOf(w) >= 1) || !CGAffineTransformIsIdentity(w.presentedTransform()))
            continue;
        const CGRect wf = w.presentedFrame();
        const auto& subs = w.subviews();
        // Subviews are placed by the window's origin alone, which holds only while its bounds
        // start at zero; clipping could cut a subview short of the screen's edges.
        if (w.bounds().origin == CGPoint{} && !w.clipsToBounds())
            for (size_t k = subs.size(); k-- > 0;)
                if (coversScreen(*subs[k], screen, wf.origin))
                    return {i, k, true};
        if (coversScreen(w, screen, {}))
            return {i, std::nullopt, true};
    }
    return {};
}

std::vector<rt::Ref<UIWindow>> ScreenCover::shownWindows()
{
    std::vector<rt::Ref<UIWindow>> windows;
    for (auto& w : UIWindow::windowsByLevel())
        if (!w->isHidden())
            windows.push_back(w);
    return windows;
}

} // namespace render
