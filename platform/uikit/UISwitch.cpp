/*
 * Flips a boolean and shows it by the background colour and the knob's place. setOn() stores the
 * state and calls refresh(), which derives the whole appearance from that state and the bounds, so
 * a layout pass can simply run it again. toggle() goes through setOn() and then sends
 * value-changed; a tap reaches it from touchesEnded().
 */
#include "UISwitch.h"

#include "UIColor.h"
#include "UIGestureRecognizer.h"

namespace {
constexpr double kKnobInset = 2;
rt::Ref<UIColor> onColour() { return UIColor::colorWithRed(0.204, 0.78, 0.349, 1); }
rt::Ref<UIColor> offColour() { return UIColor::colorWithRed(0.898, 0.898, 0.918, 1); }
} // namespace

UISwitch::UISwitch() : m_knob(rt::make<UIView>())
{
    // The frame must be set before refresh(), which sizes the knob from the bounds.
    setFrame(CGRectMake(0, 0, kWidth, kHeight));
    layer()->setCornerRadius(kHeight / 2);
    m_knob->setBackgroundColor(UIColor::whiteColor().get());
    m_knob->layer()->setCornerRadius(kHeight / 2 - kKnobInset);
    m_knob->setUserInteractionEnabled(false);
    addSubview(m_knob.get());
    refresh();
}

void UISwitch::setOn(bool on)
{
    m_on = on;
    refresh();
}

void UISwitch::toggle()
{
    setOn(!m_on);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::touchesEnded(const UITouch& t)
{
    // The same test the control makes for touch-up-inside: within the tracking slop.
    const CGPoint p = convertPointFromView(t.screenPoint, nullptr);
    const CGRect b = bounds();
    const bool inside = p.x >= b.origin.x - kTrackingSlop && p.x < b.origin.x + b.size.width + kTrackingSlop &&
                        p.y >= b.origin.y - kTrackingSlop && p.y < b.origin.y + b.size.height + kTrackingSlop;
    // Tracking is read before UIControl handles the lift, which may end it; the toggle waits until
    // UIControl is done.
    const bool tapped = isTracking() && inside;
    UIControl::touchesEnded(t);
    if (tapped)
        toggle();
}

void UISwitch::layoutSubviews()
{
    UIControl::layoutSubviews();
    refresh();
}

void UISwitch::refresh()
{
    setBackgroundColor((m_on ? onColour() : offColour()).get());
    const CGRect b = bounds();
    const double side = b.size.height - 2 * kKnobInset;
    // At 51 × 31 the side is 31 - 4 = 27, so the knob sits at x = 2 when off and at 51 - 2 - 27 =
    // 22 when on.
    const double x = m_on ? b.size.width - kKnobInset - side : kKnobInset;
    m_knob->setFrame(CGRectMake(x, kKnobInset, side, side));
}

Class UISwitch::class_()
{
    return rt::ClassBuilder::subclass<UISwitch, UIControl>("UISwitch", [](rt::ClassBuilder& b) {
        b.member<&UISwitch::isOn>("isOn");
        b.member<&UISwitch::setOn>("setOn:");
    });
}
