/*
 * Keeps a value inside a range and shows it with three plain subviews: a track, a fill and a
 * thumb. New values pass through clamped() and setValue(), which calls refresh() to place the
 * subviews; a layout pass calls refresh() as well. Touches go through UIControl, and while it is
 * tracking, follow() turns the finger's position into a value. The setters send no action, whereas
 * slideTo() and the touch path do.
 */
#include "UISlider.h"

#include <algorithm>
#include <cmath>

#include "UIColor.h"
#include "UIGestureRecognizer.h"

namespace {
constexpr double kTrackHeight = 4;
constexpr double kThumbSide = 28;
rt::Ref<UIColor> emptyTrackColour() { return UIColor::colorWithRed(0.82, 0.82, 0.84, 1); }
rt::Ref<UIColor> filledTrackColour() { return UIColor::colorWithRed(0, 0.478, 1, 1); }
rt::Ref<UIColor> thumbRingColour() { return UIColor::colorWithRed(0.78, 0.78, 0.8, 1); }
} // namespace

UISlider::UISlider() : m_track(rt::make<UIView>()), m_fill(rt::make<UIView>()), m_thumb(rt::make<UIView>())
{
    m_track->setBackgroundColor(emptyTrackColour().get());
    m_track->layer()->setCornerRadius(kTrackHeight / 2);
    m_fill->setBackgroundColor(filledTrackColour().get());
    m_fill->layer()->setCornerRadius(kTrackHeight / 2);
    // A white knob inside a hairline ring, so that it shows on a white row.
    m_thumb->setBackgroundColor(thumbRingColour().get());
    m_thumb->layer()->setCornerRadius(kThumbSide / 2);
    auto knob = rt::make<UIView>();
    // One point in from each side leaves the ring showing: a 26-point knob with radius 13 inside a
    // 28-point thumb with radius 14.
    knob->setFrame(CGRectMake(1, 1, kThumbSide - 2, kThumbSide - 2));
    knob->setBackgroundColor(UIColor::whiteColor().get());
    knob->layer()->setCornerRadius(kThumbSide / 2 - 1);
    knob->setUserInteractionEnabled(false);
    m_thumb->addSubview(knob.get());
    // The order of adding is the stacking order, so the thumb lies over the fill and the fill over
    // the track. None of them takes touches, which leaves the slider itself as the hit view.
    for (UIView* v : {m_track.get(), m_fill.get(), m_thumb.get()}) {
        v->setUserInteractionEnabled(false);
        addSubview(v);
    }
}

float UISlider::clamped(float value) const
{
    // std::clamp would let NaN through, because comparisons with NaN are false. It also needs
    // minimum <= maximum, which both bound setters keep.
    if (std::isnan(value))
        return m_minimum;
    return std::clamp(value, m_minimum, m_maximum);
}

void UISlider::setValue(float value)
{
    m_value = clamped(value);
    refresh();
}

void UISlider::setMinimumValue(float minimum)
{
    if (std::isnan(minimum))
        return;
    m_minimum = minimum;
    // The other bound moves before the value is clamped again. With a range of 0 to 1, a minimum
    // of 5 gives a range of 5 to 5 and a value of 5.
    m_maximum = std::max(m_maximum, minimum);
    setValue(m_value);
}

void UISlider::setMaximumValue(float maximum)
{
    if (std::isnan(maximum))
        return;
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    setValue(m_value);
}

void UISlider::slideTo(float value)
{
    setValue(value);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

double UISlider::thumbCentreFor(float value) const
{
    const double usable = std::max(0.0, bounds().size.width - kThumbSide);
    // The subtraction is done in double because the distance between two large floats can overflow
    // a float. An empty range puts the thumb at the left end instead of dividing by zero.
    const double span = static_cast<double>(m_maximum) - static_cast<double>(m_minimum);
    const double fraction = span > 0 ? (static_cast<double>(clamped(value)) - static_cast<double>(m_minimum)) / span : 0;
    // The centre keeps half a thumb from either end. At width 128, usable is 100, so 0.25 in a
    // range of 0 to 1 gives 14 + 25 = 39.
    return kThumbSide / 2 + usable * fraction;
}

void UISlider::follow(const UITouch& t)
{
    // This is thumbCentreFor run backwards: at width 128, a finger at x = 39 gives (39 - 14) / 100
    // = 0.25. Without room to slide there is no fraction to compute.
    const double usable = bounds().size.width - kThumbSide;
    if (usable <= 0)
        return;
    const double x = convertPointFromView(t.screenPoint, nullptr).x;
    const double fraction = std::clamp((x - kThumbSide / 2) / usable, 0.0, 1.0);
    const double span = static_cast<double>(m_maximum) - static_cast<double>(m_minimum);
    const float next = clamped(static_cast<float>(static_cast<double>(m_minimum) + fraction * span));
    // A finger dragged on past the end of the track keeps giving the same value and sends nothing
    // more.
    if (next == m_value)
        return;
    setValue(next);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::touchesBegan(const UITouch& t)
{
    UIControl::touchesBegan(t);
    if (isTracking())
        follow(t);
}

void UISlider::touchesMoved(const UITouch& t)
{
    UIControl::touchesMoved(t);
    if (isTracking())
        follow(t);
}

void UISlider::touchesEnded(const UITouch& t)
{
    // Read before UIControl handles the lift, which may end the tracking. The last position is
    // applied first too, so actions UIControl sends for the lift find the final value.
    const bool wasTracking = isTracking();
    if (wasTracking)
        follow(t);
    UIControl::touchesEnded(t);
    if (wasTracking)
        sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::layoutSubviews()
{
    UIControl::layoutSubviews();
    refresh();
}

void UISlider::refresh()
{
    const CGRect b = bounds();
    const double midY = b.size.height / 2;
    const double thumbX = thumbCentreFor(m_value);
    m_track->setFrame(CGRectMake(kThumbSide / 2, midY - kTrackHeight / 2, std::max(0.0, b.size.width - kThumbSide), kTrackHeight));
    // The fill ends under the thumb's centre, so its end stays hidden.
    m_fill->setFrame(CGRectMake(kThumbSide / 2, midY - kTrackHeight / 2, std::max(0.0, thumbX - kThumbSide / 2), kTrackHeight));
    m_thumb->setFrame(CGRectMake(thumbX - kThumbSide / 2, midY - kThumbSide / 2, kThumbSide, kThumbSide));
}

Class UISlider::class_()
{
    return rt::ClassBuilder::subclass<UISlider, UIControl>("UISlider", [](rt::ClassBuilder& b) {
        b.member<&UISlider::value>("value");
        b.member<&UISlider::setValue>("setValue:");
        b.member<&UISlider::minimumValue>("minimumValue");
        b.member<&UISlider::setMinimumValue>("setMinimumValue:");
        b.member<&UISlider::maximumValue>("maximumValue");
        b.member<&UISlider::setMaximumValue>("setMaximumValue:");
    });
}
