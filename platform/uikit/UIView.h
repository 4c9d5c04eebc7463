#pragma once
// UIView: a rectangle in its superview, with model values (set at once) and presented values
// (what the screen shows while block animations run). It owns its subviews in order, bottom
// to top, and links weakly to its superview, its window and the view controller whose view it
// is. Layout passes send layoutSubviews (and the controller's viewWillLayoutSubviews /
// viewDidLayoutSubviews) through the run-time, so replacements and overrides both take effect.
// Hit-testing reads model values and skips hidden views, views with interaction off, views
// below alpha 0.01 and views under an animation that does not allow interaction.
#include <functional>
#include <vector>

#include <runtime/Weak.h>

#include "AnimatedValue.h"
#include "CALayer.h"
#include "UIColor.h"

class UIViewController;
class UIWindow;
class UIGestureRecognizer;
struct UITouch;

class UIView : public NSObject {
protected:
    friend struct rt::Factory;
    UIView();

public:
    ~UIView() override;
    static Class class_();

    Id init() override;
    virtual Id initWithFrame(CGRect frame);

    // Geometry. frame is the bounds' size around center, transformed; setFrame keeps the
    // transform and sets center and size so that the transformed rectangle is `frame`.
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return {m_boundsOrigin, m_boundsSize.model()}; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return m_center.model(); }
    void setCenter(CGPoint c);
    CGAffineTransform transform() const { return m_transform.model(); }
    void setTransform(CGAffineTransform t);
    double alpha() const { return m_alpha.model(); }
    void setAlpha(double a);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool h) { m_hidden = h; }
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    virtual void setUserInteractionEnabled(bool e) { m_userInteraction = e; }
    UIColor* backgroundColor() const { return m_backgroundColor.get(); }
    void setBackgroundColor(UIColor* c) { m_backgroundColor = c; }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool c) { m_layer->setMasksToBounds(c); }
    CALayer* layer() const { return m_layer.get(); }
    UIColor* tintColor() const { return m_tintColor.get(); }
    virtual void setTintColor(UIColor* c) { m_tintColor = c; }

    // What the screen shows now.
    double presentedAlpha() const;
    CGPoint presentedCenter() const;
    CGSize presentedSize() const;
    CGAffineTransform presentedTransform() const;
    CGRect presentedFrame() const;
    bool isAnimating() const;
    // Whether its alpha animates now and none of its other presented values do.
    bool isAnimatingAlphaOnly() const;
    // Whether only its alpha animates, to the alpha it shows already: it shows one picture
    // until the animation ends.
    bool isHoldingAlpha() const;

    // Hierarchy.
    UIView* superview() const { return m_superview.get(); }
    const std::vector<rt::Ref<UIView>>& subviews() const { return m_subviews; }
    void addSubview(UIView* view);
    void insertSubview(UIView* view, size_t index);
    void bringSubviewToFront(UIView* view);
    void removeFromSuperview();
    UIWindow* window() const;
    UIViewController* viewController() const;
    void setViewController(UIViewController* vc);

    // Layout.
    void setNeedsLayout() { m_needsLayout = true; }
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual CGSize sizeThatFits(CGSize size) const { return bounds().size; }
    void sizeToFit();

    // Touches.
    CGPoint convertPointToView(CGPoint p, const UIView* to) const;
    CGPoint convertPointFromView(CGPoint p, const UIView* from) const;
    virtual bool pointInside(CGPoint p) const;
    virtual UIView* hitTest(CGPoint p);
    bool takesTouches() const;
    void addGestureRecognizer(UIGestureRecognizer* g);
    const std::vector<rt::Ref<UIGestureRecognizer>>& gestureRecognizers() const { return m_gestures; }
    // Controls take their own taps: a tap recogniser above them stays out of it.
    virtual bool takesTapsItself() const { return false; }
    virtual void touchesBegan(const UITouch&) {}
    virtual void touchesMoved(const UITouch&) {}
    virtual void touchesEnded(const UITouch&) {}
    virtual void touchesCancelled(const UITouch&) {}

    // Block animations: animateWithDuration:delay:options:animations:completion:.
    static void animate(double duration, double delay, uint64_t options, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion = {})
    {
        animate(duration, 0, UIViewAnimationOptionCurveEaseInOut, animations, std::move(completion));
    }
    static void performWithoutAnimation(const std::function<void()>& changes);

    struct AnimationScope;

private:
    static AnimationScope* currentAnimation();
    template <class T>
    void change(uikit::AnimatedValue<T>& v, const T& value);
    CGAffineTransform toSuperview() const; // model: own coordinates to the superview's

    uikit::AnimatedValue<CGPoint> m_center;
    uikit::AnimatedValue<CGSize> m_boundsSize;
    CGPoint m_boundsOrigin;
    uikit::AnimatedValue<CGAffineTransform> m_transform{CGAffineTransformIdentity};
    uikit::AnimatedValue<double> m_alpha{1.0};
    bool m_hidden = false;
    bool m_userInteraction = true;
    bool m_needsLayout = true;
    int64_t m_touchBlockedUntil = 0;
    rt::Ref<UIColor> m_backgroundColor;
    rt::Ref<UIColor> m_tintColor;
    rt::NonNull<CALayer> m_layer;
    std::vector<rt::Ref<UIView>> m_subviews;
    rt::Weak<UIView> m_superview;
    rt::Weak<UIViewController> m_viewController;
    std::vector<rt::Ref<UIGestureRecognizer>> m_gestures;
};
