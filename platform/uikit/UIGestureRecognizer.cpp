/*
 * Follows one touch sequence at a time to recognise taps and pans, and reports them to targets.
 * touchBegan records the start point, moves are measured against it, and touchEnded or
 * touchCancelled returns the state to possible for the next sequence. setState() stores the new
 * state before it calls the targets, so an action can read the state and translation it is being
 * told of.
 */
#include "UIGestureRecognizer.h"

#include <cmath>

#include <runtime/MessageSend.h>

namespace {
constexpr double kSlop = 10;
double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

void UIGestureRecognizer::addTarget(id target, SEL action)
{
    // Pairs are not compared with those already held, so one added twice is sent twice.
    if (target && action)
        m_targets.push_back({target, action});
}

void UIGestureRecognizer::setState(long s)
{
    m_state = s;
    // An action may release this recogniser or add a target; the extra reference and the copied
    // list keep the loop valid through both.
    rt::Ref<UIGestureRecognizer> keep(this);
    auto targets = m_targets;
    for (auto& t : targets) {
        Id target = t.target.strong();
        if (!target)
            continue;
        // A selector with a colon, such as "tapped:", gets the recogniser as its argument;
        // "tapped" is sent with none.
        if (std::string_view(sel_getName(t.action)).find(':') != std::string_view::npos)
            rt::send<void>(target, t.action, static_cast<id>(this));
        else
            rt::send<void>(target, t.action);
    }
}

Class UIGestureRecognizer::class_()
{
    return rt::ClassBuilder::subclass<UIGestureRecognizer, NSObject>("UIGestureRecognizer", [](rt::ClassBuilder& b) {
        b.member<&UIGestureRecognizer::state>("state");
        b.member<&UIGestureRecognizer::view>("view");
    });
}

void UITapGestureRecognizer::touchBegan(const UITouch& t)
{
    m_start = t.screenPoint;
    m_tracking = true;
}

void UITapGestureRecognizer::touchMoved(const UITouch& t)
{
    if (m_tracking && distance(t.screenPoint, m_start) > kSlop)
        m_tracking = false; // fails: a drag, not a tap
}

void UITapGestureRecognizer::touchEnded(const UITouch& t)
{
    // The lift may be at a point no move reported, so the distance is checked again; exactly 10
    // points still counts.
    if (m_tracking && distance(t.screenPoint, m_start) <= kSlop)
        setState(UIGestureRecognizerStateEnded);
    m_tracking = false;
    reset();
}

void UITapGestureRecognizer::touchCancelled(const UITouch&)
{
    m_tracking = false;
    reset();
}

Class UITapGestureRecognizer::class_()
{
    return rt::ClassBuilder::subclass<UITapGestureRecognizer, UIGestureRecognizer>("UITapGestureRecognizer", nullptr);
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* v) const
{
    CGPoint a = m_start, b = m_current;
    if (v) {
        a = v->convertPointFromView(a, nullptr);
        b = v->convertPointFromView(b, nullptr);
    }
    return {b.x - a.x, b.y - a.y};
}

void UIPanGestureRecognizer::touchBegan(const UITouch& t)
{
    m_start = m_current = t.screenPoint;
    m_tracking = true;
}

void UIPanGestureRecognizer::touchMoved(const UITouch& t)
{
    if (!m_tracking)
        return;
    m_current = t.screenPoint;
    if (state() == UIGestureRecognizerStatePossible) {
        // From (0, 0), a move to (0, 10) sends nothing; one to (0, 12) sends began with a
        // translation of 12, as the slop is not subtracted.
        if (distance(m_current, m_start) > kSlop)
            setState(UIGestureRecognizerStateBegan);
    } else {
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPanGestureRecognizer::touchEnded(const UITouch& t)
{
    if (m_tracking && state() != UIGestureRecognizerStatePossible) {
        m_current = t.screenPoint;
        setState(UIGestureRecognizerStateEnded);
    }
    m_tracking = false;
    // Writes the state directly, so targets hear nothing of the return to possible.
    reset();
}

void UIPanGestureRecognizer::touchCancelled(const UITouch&)
{
    if (m_tracking && state() != UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateCancelled);
    m_tracking = false;
    reset();
}

Class UIPanGestureRecognizer::class_()
{
    return rt::ClassBuilder::subclass<UIPanGestureRecognizer, UIGestureRecognizer>("UIPanGestureRecognizer", [](rt::ClassBuilder& b) {
        b.member<&UIPanGestureRecognizer::translationInView>("translationInView:");
    });
}
