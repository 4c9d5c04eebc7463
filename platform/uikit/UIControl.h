#pragma once
// UIControl: a view that turns touches into control events and sends each event's actions to
// their targets through the run-time. Targets are linked weakly: a control never keeps its
// target alive, and a target that is gone is skipped. An action selector takes nothing, the
// sender, or the sender and the event (nil here).
//
// Tracking: a touch that goes down on the control sends touch-down and highlights it; moving
// keeps it highlighted while the touch stays within 70 points of the bounds (the platform's
// tracking slop, so a finger that slides off a little still counts); lifting there sends
// touch-up-inside, lifting farther out touch-up-outside; a touch taken over by a gesture
// recogniser sends touch-cancel. A disabled control sends nothing. Controls take their own
// taps: a tap recogniser on a view above them does not fire for a touch that starts on them.
#include <vector>

#include "UIView.h"

using UIControlEvents = unsigned long;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x0FFF;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = unsigned long;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

class UIControl : public UIView {
protected:
    friend struct rt::Factory;
    UIControl() = default;

public:
    static Class class_();
    static constexpr double kTrackingSlop = 70;

    // addTarget:action:forControlEvents:. A nil target or action adds nothing; the same
    // target and action added again widen its events instead of sending twice.
    void addTarget(id target, SEL action, UIControlEvents events);
    // removeTarget:action:forControlEvents:; a nil action removes every action of the target.
    void removeTarget(id target, SEL action, UIControlEvents events);
    // Sends the actions registered for any of `events`, in the order they were added.
    void sendActionsForControlEvents(UIControlEvents events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool e);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool h) { m_highlighted = h; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s) { m_selected = s; }
    bool isTracking() const { return m_tracking; }
    UIControlState state() const;

    bool takesTapsItself() const override { return true; }
    void touchesBegan(const UITouch& t) override;
    void touchesMoved(const UITouch& t) override;
    void touchesEnded(const UITouch& t) override;
    void touchesCancelled(const UITouch& t) override;

private:
    bool withinSlop(const UITouch& t) const;
    struct Action {
        rt::Weak<NSObject> target;
        SEL action;
        UIControlEvents events;
    };
    std::vector<Action> m_actions;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    bool m_inside = false;
};
