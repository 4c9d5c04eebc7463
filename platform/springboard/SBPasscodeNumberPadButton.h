#pragma once
// SBPasscodeNumberPadButton: one key of the lock screen's passcode keypad: a round
// background (circleView) with the key's number above its letters. Each layout pass gives
// the key its own look again: the circle sized to the button and fully round, the two labels
// placed, all three shown at alpha 1. Subviews are, bottom to top, the circle, the number
// label and the letters label.
#include <string>

#include <uikit/UILabel.h>

class SBPasscodeNumberPadButton final : public UIView {
protected:
    friend struct rt::Factory;
    SBPasscodeNumberPadButton();

public:
    static Class class_();

    void setKey(const std::string& number, const std::string& letters);
    UIView* circleView() const { return m_circle.get(); }
    UILabel* numberLabel() const { return m_number.get(); }
    UILabel* lettersLabel() const { return m_letters.get(); }

    void layoutSubviews() override;

    static constexpr double side = 75;

private:
    rt::Ref<UIView> m_circle;
    rt::Ref<UILabel> m_number;
    rt::Ref<UILabel> m_letters;
};
