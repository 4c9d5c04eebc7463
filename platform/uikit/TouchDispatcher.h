#pragma once
// TouchDispatcher: turns one finger on the screen into touches for views and gesture
// recognisers. A touch belongs to the view that the highest window's hit-test found when it
// went down, and to the recognisers of that view and every view above it. Once a recogniser
// has begun, the view's own touch is cancelled. A tap recogniser does not fire when the touch
// started on a control inside its view: the control takes the tap.
#include <functional>
#include <vector>

#include "UIGestureRecognizer.h"

class TouchDispatcher {
public:
    static TouchDispatcher& current();

    void down(CGPoint screenPoint);
    void move(CGPoint screenPoint);
    void up(CGPoint screenPoint);
    void cancel();
    bool isTouching() const { return m_active; }
    // The view the current (or last) touch went down on.
    UIView* touchedView() const { return m_view.get(); }
    // Told of every touch of the current process as it goes down, with the view it landed on
    // (null: none), before the view or a recogniser sees it. One observer per process, on
    // whichever thread its touches come; it ends with the process.
    using DownObserver = std::function<void(UIView* view, CGPoint screenPoint)>;
    static void setDownObserver(DownObserver observer);

private:
    UITouch touchAt(CGPoint p) const;
    bool m_active = false;
    bool m_viewCancelled = false;
    rt::Ref<UIView> m_view;
    std::vector<rt::Ref<UIGestureRecognizer>> m_recognizers;
};
