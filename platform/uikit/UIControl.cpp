/*
 * Turns touches into control events and sends them to registered targets. touchesBegan() starts
 * tracking, and the later touch methods do nothing unless tracking is on. Each of them updates
 * tracking and highlight before sending, so an action sees the control's new state. Subclasses may
 * override setHighlighted(), which is called on every change made here.
 */
#include "UIControl.h"

#include <algorithm>
#include <string_view>

#include <runtime/MessageSend.h>

#include "UIGestureRecognizer.h"

void UIControl::addTarget(id target, SEL action, UIControlEvents events)
{
    if (!target || !action || !events)
        return;
    for (auto& a : m_actions) {
        // A target and action pair has one entry whose event bits are merged, so a send that
        // matches several of its events calls the action once.
        if (a.target.get() == target && a.action == action) {
            a.events |= events;
            return;
        }
    }
    m_actions.push_back({target, action, events});
}

void UIControl::removeTarget(id target, SEL action, UIControlEvents events)
{
    // A null action matches every action of the target. Only the given event bits are cleared; an
    // entry goes when none are left, or when its target is gone.
    for (auto& a : m_actions)
        if (a.target.get() == target && (!action || a.action == action))
            a.events &= ~events;
    std::erase_if(m_actions, [](const Action& a) { return a.events == 0 || !a.target.get(); });
}

void UIControl::sendActionsForControlEvents(UIControlEvents events)
{
    // An action may release the last other reference to this control, so it is held until the loop
    // ends.
    rt::Ref<UIControl> keep(this);
    auto actions = m_actions; // an action may add or remove actions
    for (auto& a : actions) {
        if (!(a.events & events))
            continue;
        // Holds the target during the call; a target that no longer exists is skipped.
        Id target = a.target.strong();
        if (!target)
            continue;
        // The number of colons in the selector is its argument count: "tap" gets none, "tap:" the
        // control, and "tap:event:" the control and a nil event.
        std::string_view name = sel_getName(a.action);
        auto colons = std::count(name.begin(), name.end(), ':');
        if (colons == 0)
            rt::send<void>(target.get(), a.action);
        else if (colons == 1)
            rt::send<void>(target.get(), a.action, static_cast<id>(this));
        else
            rt::send<void>(target.get(), a.action, static_cast<id>(this), static_cast<id>(nullptr));
    }
}

void UIControl::setEnabled(bool e)
{
    m_enabled = e;
    if (!e) {
        // Disabling during a touch ends tracking silently: the later move, up or cancel returns
        // early and sends nothing.
        m_tracking = false;
        setHighlighted(false);
    }
}

UIControlState UIControl::state() const
{
    // The bits combine, so a control can be highlighted and selected at once.
    UIControlState s = UIControlStateNormal;
    if (m_highlighted)
        s |= UIControlStateHighlighted;
    if (!m_enabled)
        s |= UIControlStateDisabled;
    if (m_selected)
        s |= UIControlStateSelected;
    return s;
}

bool UIControl::withinSlop(const UITouch& t) const
{
    CGPoint p = convertPointFromView(t.screenPoint, nullptr);
    CGRect b = bounds();
    // The origin moves out by the slop and the size grows by twice that, which widens the bounds
    // equally on all sides.
    CGRect grown = CGRectMake(b.origin.x - kTrackingSlop, b.origin.y - kTrackingSlop, b.size.width + 2 * kTrackingSlop,
                              b.size.height + 2 * kTrackingSlop);
    return grown.contains(p);
}

void UIControl::touchesBegan(const UITouch&)
{
    if (!m_enabled)
        return;
    m_tracking = true;
    // Set without a test, since the touch has just landed here; the first move outside then counts
    // as an exit.
    m_inside = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved(const UITouch& t)
{
    if (!m_tracking)
        return;
    bool inside = withinSlop(t);
    UIControlEvents e = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Crossing the edge adds enter or exit to the drag event in the same send: leaving sends drag
    // outside and drag exit together.
    if (inside != m_inside)
        e |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    m_inside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(e);
}

void UIControl::touchesEnded(const UITouch& t)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    // Tests the final point afresh instead of using m_inside, as the finger may lift somewhere no
    // move reported.
    sendActionsForControlEvents(withinSlop(t) ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouch&)
{
    if (!m_tracking)
        return;
    // Reached for instance when a gesture recogniser takes over the touch. Tracking ends, so no
    // touch-up event follows.
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

Class UIControl::class_()
{
    return rt::ClassBuilder::subclass<UIControl, UIView>("UIControl", [](rt::ClassBuilder& b) {
        b.member<&UIControl::addTarget>("addTarget:action:forControlEvents:");
        b.member<&UIControl::removeTarget>("removeTarget:action:forControlEvents:");
        b.member<&UIControl::sendActionsForControlEvents>("sendActionsForControlEvents:");
        b.member<&UIControl::isEnabled>("isEnabled");
        b.member<&UIControl::setEnabled>("setEnabled:");
        b.member<&UIControl::isHighlighted>("isHighlighted");
        b.member<&UIControl::setHighlighted>("setHighlighted:");
        b.member<&UIControl::isSelected>("isSelected");
        b.member<&UIControl::setSelected>("setSelected:");
        b.member<&UIControl::state>("state");
    });
}
