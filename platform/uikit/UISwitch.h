#pragma once
// UISwitch: an on/off control, 51 × 31 points: a rounded track, green when on and light grey
// when off, with a white knob at its end. A tap (a touch that ends inside, touch-up-inside)
// toggles it and sends value-changed, as the user's toggle does; setOn: changes the state
// without sending anything, as the platform's programmatic setter does.
#include "UIControl.h"

class UISwitch : public UIControl {
protected:
    friend struct rt::Factory;
    UISwitch();

public:
    static Class class_();
    static constexpr double kWidth = 51, kHeight = 31;

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // The user's toggle: the state flips, then value-changed goes to the targets.
    void toggle();

    void touchesEnded(const UITouch& t) override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize) const override { return {kWidth, kHeight}; }

private:
    void refresh();
    bool m_on = false;
    rt::NonNull<UIView> m_knob;
};
