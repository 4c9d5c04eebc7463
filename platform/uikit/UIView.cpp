/*
 * Keeps a tree of views and the geometry of each one as four animatable values: centre, bounds
 * size, transform and alpha. Each has a model value, which layout, conversion and hit testing use,
 * and a presented value, computed for the current time. Setters for these four go through
 * change(), which asks the innermost animation scope whether to set the value at once or animate
 * it. Frame is not stored: it is derived from centre, size and transform. Layout callbacks are
 * sent through the run-time rather than called directly.
 */
#include "UIView.h"

#include <algorithm>
#include <cmath>

#include <foundation/NSArray.h>
#include <foundation/RunLoop.h>
#include <runtime/MessageSend.h>

#include "UIGestureRecognizer.h"
#include "UIViewController.h"
#include "UIWindow.h"

namespace {
int64_t now() { return platform::RunLoop::main().nowNanos(); }
} // namespace

// One running animate() or performWithoutAnimation() call. Scopes live on the stack of those calls
// and are chained through `outer`, so nested calls work as a stack whose top is t_scope. Only the
// top one is consulted: an animate() inside performWithoutAnimation() does animate.
struct UIView::AnimationScope {
    uikit::AnimationTiming timing;
    bool allowsInteraction = false;
    bool disabled = false;
    AnimationScope* outer = nullptr;
};

namespace {
thread_local UIView::AnimationScope* t_scope = nullptr;
} // namespace

UIView::AnimationScope* UIView::currentAnimation() { return t_scope; }

UIView::UIView() : m_layer(rt::make<CALayer>()) {}

UIView::~UIView()
{
    // A subview that someone else still holds outlives this view, so its link upwards is cleared
    // here.
    for (auto& s : m_subviews)
        s->m_superview = nullptr;
}

// Sent as a message, so a class that replaces initWithFrame: in the run-time is also initialised
// properly through plain init.
Id UIView::init() { return rt::send<Id>(this, DW_SEL("initWithFrame:"), CGRectZero); }

Id UIView::initWithFrame(CGRect frame)
{
    setFrame(frame);
    return Id(this);
}

template <class T>
void UIView::change(uikit::AnimatedValue<T>& v, const T& value)
{
    AnimationScope* s = currentAnimation();
    if (!s || s->disabled) {
        v.set(value);
        return;
    }
    v.animate(value, now(), s->timing);
    // Touches stay blocked until the latest end among the animations that forbid them. Taking the
    // maximum keeps a short animation started later from lifting the block of a longer one.
    if (!s->allowsInteraction)
        m_touchBlockedUntil = std::max(m_touchBlockedUntil, s->timing.start + s->timing.duration);
}

// The upright box around the transformed bounds, centred on the centre. A 100 x 50 view turned by
// a quarter (a = 0, b = 1, c = -1, d = 0) has w = 50 and h = 100.
CGRect UIView::frame() const
{
    CGSize s = m_boundsSize.model();
    CGAffineTransform t = m_transform.model();
    CGPoint c = m_center.model();
    double w = std::fabs(t.a * s.width) + std::fabs(t.c * s.height);
    double h = std::fabs(t.b * s.width) + std::fabs(t.d * s.height);
    return CGRectMake(c.x - w / 2, c.y - h / 2, w, h);
}

void UIView::setFrame(CGRect f)
{
    CGAffineTransform t = m_transform.model();
    // The lengths of the transform's two axes are its scales. At scale 2, a frame 200 points wide
    // gives bounds 100 wide, which frame() reads back as 200. A scale of zero cannot be divided
    // by, so the size is then taken as given.
    double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    CGSize size = CGAffineTransformIsIdentity(t) || sx == 0 || sy == 0 ? f.size : CGSize{f.size.width / sx, f.size.height / sy};
    // Compared before change() replaces the model size. Moving a view without resizing it asks for
    // no layout.
    if (!(size == m_boundsSize.model()))
        m_needsLayout = true;
    change(m_center, CGPoint{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
    change(m_boundsSize, size);
}

void UIView::setBounds(CGRect b)
{
    if (!(b.size == m_boundsSize.model()))
        m_needsLayout = true;
    // The origin is not an animated value: it jumps at once even inside an animation, while the
    // size animates. The centre is untouched, so the view grows or shrinks around it.
    m_boundsOrigin = b.origin;
    change(m_boundsSize, b.size);
}

void UIView::setCenter(CGPoint c) { change(m_center, c); }
void UIView::setTransform(CGAffineTransform t) { change(m_transform, t); }
// Alpha is an opacity: values below 0 read as 0 and above 1 as 1, as the platform's views do.
void UIView::setAlpha(double a) { change(m_alpha, std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 1.0)); }

double UIView::presentedAlpha() const { return m_alpha.presented(now()); }
CGPoint UIView::presentedCenter() const { return m_center.presented(now()); }
CGSize UIView::presentedSize() const { return m_boundsSize.presented(now()); }
CGAffineTransform UIView::presentedTransform() const { return m_transform.presented(now()); }

CGRect UIView::presentedFrame() const
{
    CGSize s = presentedSize();
    CGAffineTransform t = presentedTransform();
    CGPoint c = presentedCenter();
    double w = std::fabs(t.a * s.width) + std::fabs(t.c * s.height);
    double h = std::fabs(t.b * s.width) + std::fabs(t.d * s.height);
    return CGRectMake(c.x - w / 2, c.y - h / 2, w, h);
}

bool UIView::isAnimating() const
{
    // The clock is read once, so all four values are judged at the same instant.
    int64_t n = now();
    return m_alpha.isAnimating(n) || m_center.isAnimating(n) || m_boundsSize.isAnimating(n) || m_transform.isAnimating(n);
}

bool UIView::isAnimatingAlphaOnly() const
{
    int64_t n = now();
    return m_alpha.isAnimating(n) && !m_center.isAnimating(n) && !m_boundsSize.isAnimating(n) && !m_transform.isAnimating(n);
}

bool UIView::isHoldingAlpha() const { return isAnimatingAlphaOnly() && m_alpha.isHolding(now()); }

void UIView::addSubview(UIView* view) { insertSubview(view, m_subviews.size()); }

void UIView::insertSubview(UIView* view, size_t index)
{
    if (!view || view == this)
        return;
    // Leaving the old parent may drop the last reference to the view, so one is held across the
    // move.
    rt::Ref<UIView> keep(view);
    if (view->superview())
        view->removeFromSuperview();
    // Clamped only after the removal, which shortens this very list when the view was already
    // here. With three subviews, adding one of them again passes index 3, which becomes 2.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<long>(index), keep);
    view->m_superview = this;
    view->m_needsLayout = true;
    m_needsLayout = true;
}

void UIView::bringSubviewToFront(UIView* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == view; });
    if (it == m_subviews.end())
        return;
    rt::Ref<UIView> keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
}

void UIView::removeFromSuperview()
{
    UIView* parent = superview();
    if (!parent)
        return;
    // The parent's reference may be the last one; without this, erasing it would destroy the view
    // while its own method runs.
    rt::Ref<UIView> keep(this);
    m_superview = nullptr;
    std::erase_if(parent->m_subviews, [&](auto& s) { return s.get() == this; });
}

UIViewController* UIView::viewController() const { return m_viewController.get(); }
void UIView::setViewController(UIViewController* vc) { m_viewController = vc; }

UIWindow* UIView::window() const
{
    const UIView* v = this;
    while (v->superview())
        v = v->superview();
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(v));
}

void UIView::layoutIfNeeded()
{
    rt::Ref<UIView> keep(this);
    if (m_needsLayout) {
        // Cleared before the callbacks, so a setNeedsLayout made during them survives and is
        // served by the next pass.
        m_needsLayout = false;
        rt::Ref<UIViewController> vc = m_viewController.strong();
        rt::send<void>(vc.get(), DW_SEL("viewWillLayoutSubviews"));
        rt::send<void>(this, DW_SEL("layoutSubviews"));
        rt::send<void>(vc.get(), DW_SEL("viewDidLayoutSubviews"));
    }
    // Iterates over a copy, because laying out a subview may change the list. Subviews are visited
    // even when this view needed no layout itself, since one deeper down may.
    auto subviews = m_subviews;
    for (auto& s : subviews)
        s->layoutIfNeeded();
}

void UIView::sizeToFit()
{
    CGRect f = frame();
    CGSize s = sizeThatFits(f.size);
    setFrame({f.origin, s});
}

// For size 100 x 50, centre (60, 40), no transform and a zero bounds origin, the offsets are -50
// and -25 and the translation is (10, 15), the frame's corner. A larger bounds origin shifts the
// content the opposite way.
CGAffineTransform UIView::toSuperview() const
{
    // p_super = T (p - boundsOrigin - size/2) + center
    CGAffineTransform t = m_transform.model();
    CGSize s = m_boundsSize.model();
    CGPoint c = m_center.model();
    double ox = -m_boundsOrigin.x - s.width / 2, oy = -m_boundsOrigin.y - s.height / 2;
    return {t.a, t.b, t.c, t.d, t.a * ox + t.c * oy + c.x, t.b * ox + t.d * oy + c.y};
}

// Climbs to the space above the root, then descends into `to`; null stops in that outer space. The
// result is meaningful only when both views share a root.
CGPoint UIView::convertPointToView(CGPoint p, const UIView* to) const
{
    for (const UIView* v = this; v; v = v->superview())
        p = CGPointApplyAffineTransform(p, v->toSuperview());
    return to ? to->convertPointFromView(p, nullptr) : p;
}

CGPoint UIView::convertPointFromView(CGPoint p, const UIView* from) const
{
    if (from)
        p = from->convertPointToView(p, nullptr);
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v; v = v->superview())
        chain.push_back(v);
    // The chain was gathered from this view upwards but must be undone from the root downwards,
    // hence the reverse walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = CGPointApplyAffineTransform(p, CGAffineTransformInvert((*it)->toSuperview()));
    return p;
}

bool UIView::pointInside(CGPoint p) const { return bounds().contains(p); }

bool UIView::takesTouches() const
{
    // Tests the model alpha, so a view fading out to 0 refuses touches as soon as the fade is set
    // up.
    return !m_hidden && m_userInteraction && m_alpha.model() >= 0.01 && m_touchBlockedUntil <= now();
}

// `p` is in this view's own coordinates. Later subviews lie in front, so they are asked first. A
// view that refuses touches, or does not contain the point, hides its whole subtree from them,
// including subviews reaching outside its bounds.
UIView* UIView::hitTest(CGPoint p)
{
    if (!takesTouches() || !pointInside(p))
        return nullptr;
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        UIView* sub = it->get();
        CGPoint q = CGPointApplyAffineTransform(p, CGAffineTransformInvert(sub->toSuperview()));
        if (UIView* hit = sub->hitTest(q))
            return hit;
    }
    return this;
}

void UIView::addGestureRecognizer(UIGestureRecognizer* g)
{
    if (!g)
        return;
    m_gestures.emplace_back(g);
    g->setView(this);
}

void UIView::animate(double duration, double delay, uint64_t options, const std::function<void()>& animations,
                     std::function<void(bool)> completion)
{
    // Negative times count as zero. Called at 1 s with delay 0.5 and duration 0.25, the change
    // starts at 1.5 s and the completion is due at 1.75 s.
    int64_t start = now() + platform::nanos(std::max(0.0, delay));
    int64_t length = platform::nanos(std::max(0.0, duration));
    AnimationScope scope;
    scope.timing = {start, length, TimingCurve::fromOptions(options)};
    scope.allowsInteraction = options & UIViewAnimationOptionAllowUserInteraction;
    // With neither length nor delay left, values are set directly and no touches are blocked. A
    // zero duration with a delay still goes through the timing.
    scope.disabled = length <= 0 && start <= now();
    scope.outer = t_scope;
    t_scope = &scope;
    if (animations)
        animations();
    t_scope = scope.outer;
    if (completion)
        platform::RunLoop::main().scheduleAt(start + length, [c = std::move(completion)] { c(true); });
}

// `changes` must hold a callable; unlike in animate(), an empty one is not skipped.
void UIView::performWithoutAnimation(const std::function<void()>& changes)
{
    AnimationScope scope;
    scope.disabled = true;
    scope.outer = t_scope;
    t_scope = &scope;
    changes();
    t_scope = scope.outer;
}

Class UIView::class_()
{
    return rt::ClassBuilder::subclass<UIView, NSObject>("UIView", [](rt::ClassBuilder& b) {
        b.member<&UIView::initWithFrame>("initWithFrame:");
        b.member<&UIView::frame>("frame");
        b.member<&UIView::setFrame>("setFrame:");
        b.member<&UIView::bounds>("bounds");
        b.member<&UIView::setBounds>("setBounds:");
        b.member<&UIView::alpha>("alpha");
        b.member<&UIView::setAlpha>("setAlpha:");
        b.member<&UIView::isHidden>("isHidden");
        b.member<&UIView::setHidden>("setHidden:");
        b.member<&UIView::isUserInteractionEnabled>("isUserInteractionEnabled");
        b.member<&UIView::setUserInteractionEnabled>("setUserInteractionEnabled:");
        b.member<&UIView::layoutSubviews>("layoutSubviews");
        b.member<&UIView::layoutIfNeeded>("layoutIfNeeded");
        b.member<&UIView::setNeedsLayout>("setNeedsLayout");
        b.member<&UIView::superview>("superview");
        b.member<&UIView::addSubview>("addSubview:");
        b.member<&UIView::bringSubviewToFront>("bringSubviewToFront:");
        b.member<&UIView::removeFromSuperview>("removeFromSuperview");
        b.member<&UIView::layer>("layer");
        b.member<&UIView::presentedAlpha>("presentedAlpha");
        b.member<&UIView::presentedFrame>("presentedFrame");
        b.member<&UIView::transform>("transform");
        b.member<&UIView::setTransform>("setTransform:");
        b.member<&UIView::presentedTransform>("presentedTransform");
        b.member<&UIView::clipsToBounds>("clipsToBounds");
        b.member<&UIView::setClipsToBounds>("setClipsToBounds:");
        b.member<&UIView::isAnimating>("isAnimating");
        b.member<&UIView::window>("window");
        b.member<&UIView::tintColor>("tintColor");
        b.member<&UIView::setBackgroundColor>("setBackgroundColor:");
        b.member<&UIView::backgroundColor>("backgroundColor");
        // Answers an array built from a copy of the list, so adding or removing subviews later
        // does not alter an array already handed out.
        b.method("subviews", +[](id self, SEL) {
            auto& subs = static_cast<UIView*>(self)->subviews();
            return Id(NSArray::make(std::vector<Id>(subs.begin(), subs.end())));
        });
    });
}
