#pragma once
// UISlider: a horizontal control choosing a single-precision value between a minimum and a
// maximum (0 and 1 until they are set). The value always lies within the range: setting a
// bound moves the other bound and the value into it when they fall outside. A touch on the
// control puts the thumb under the finger and sends value-changed whenever that moves the
// value, and once more when the finger lifts, which reports where the slide ended (so a slide
// back to where it began still reports); setValue: moves the thumb without sending anything,
// as the platform's programmatic setter does.
#include "UIControl.h"

class UISlider : public UIControl {
protected:
    friend struct rt::Factory;
    UISlider();

public:
    static Class class_();
    static constexpr double kHeight = 28;

    float value() const { return m_value; }
    void setValue(float value);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);

    // The user's slide ending at `value` (brought into the range): the thumb goes there and
    // value-changed goes to the targets.
    void slideTo(float value);

    // Where the thumb's centre sits for a value, in the slider's own coordinates.
    double thumbCentreFor(float value) const;

    void touchesBegan(const UITouch& t) override;
    void touchesMoved(const UITouch& t) override;
    void touchesEnded(const UITouch& t) override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, kHeight}; }

private:
    float clamped(float value) const;
    void follow(const UITouch& t);
    void refresh();
    float m_value = 0, m_minimum = 0, m_maximum = 1;
    rt::NonNull<UIView> m_track, m_fill, m_thumb;
};
