#pragma once
// Gesture recognisers: a recogniser belongs to one view (linked weakly) and sends its action
// to each target (linked weakly, through the run-time) whenever its state changes to began,
// changed, ended (recognised) or cancelled. The touch dispatcher feeds it the touches that
// start on its view or a view inside it.
#include <vector>

#include "CGGeometry.h"
#include "UIView.h"

enum UIGestureRecognizerState : long {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
};

struct UITouch {
    CGPoint screenPoint;
    int64_t time = 0;
};

class UIGestureRecognizer : public NSObject {
protected:
    friend struct rt::Factory;
    UIGestureRecognizer() = default;

public:
    static Class class_();
    void addTarget(id target, SEL action);
    UIView* view() const { return m_view.get(); }
    void setView(UIView* v) { m_view = v; }
    long state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }
    // Recognising a touch sequence takes it from the hit view (a button under a pan does not fire).
    bool cancelsTouchesInView() const { return true; }

    // Fed by the touch dispatcher, in screen points.
    virtual void touchBegan(const UITouch&) = 0;
    virtual void touchMoved(const UITouch&) = 0;
    virtual void touchEnded(const UITouch&) = 0;
    virtual void touchCancelled(const UITouch&) = 0;
    void reset() { m_state = UIGestureRecognizerStatePossible; }

protected:
    void setState(long s);

private:
    struct Target {
        rt::Weak<NSObject> target;
        SEL action;
    };
    rt::Weak<UIView> m_view;
    std::vector<Target> m_targets;
    long m_state = UIGestureRecognizerStatePossible;
    bool m_enabled = true;
};

// A tap: down and up within 10 points of each other.
class UITapGestureRecognizer final : public UIGestureRecognizer {
protected:
    friend struct rt::Factory;
    UITapGestureRecognizer() = default;

public:
    static Class class_();
    void setNumberOfTapsRequired(unsigned n) { m_taps = n; }
    unsigned numberOfTapsRequired() const { return m_taps; }
    void touchBegan(const UITouch& t) override;
    void touchMoved(const UITouch& t) override;
    void touchEnded(const UITouch& t) override;
    void touchCancelled(const UITouch& t) override;

private:
    unsigned m_taps = 1;
    CGPoint m_start;
    bool m_tracking = false;
};

// A pan: begins once the touch has moved 10 points; translation is measured from where the
// touch went down.
class UIPanGestureRecognizer final : public UIGestureRecognizer {
protected:
    friend struct rt::Factory;
    UIPanGestureRecognizer() = default;

public:
    static Class class_();
    CGPoint translationInView(const UIView* view) const;
    void touchBegan(const UITouch& t) override;
    void touchMoved(const UITouch& t) override;
    void touchEnded(const UITouch& t) override;
    void touchCancelled(const UITouch& t) override;

private:
    CGPoint m_start, m_current;
    bool m_tracking = false;
};
