#pragma once
// UIButton: a control with a title per state, shown by its title label, a label subview laid
// out over the whole button with the text centred. A state without a title of its own shows
// the normal state's title; likewise for title colours, whose normal default is white for a
// custom button and the platform's blue for a system one. The label follows the button's
// state as it changes (highlighted while a touch is down on it).
#include <map>
#include <string>

#include "UIControl.h"
#include "UILabel.h"

using UIButtonType = long;
inline constexpr UIButtonType UIButtonTypeCustom = 0;
inline constexpr UIButtonType UIButtonTypeSystem = 1;

class UIButton : public UIControl {
protected:
    friend struct rt::Factory;
    UIButton();

public:
    static Class class_();

    // buttonWithType:, made through the run-time's alloc and init.
    static rt::Ref<UIButton> buttonWithType(UIButtonType type);
    UIButtonType buttonType() const { return m_type; }

    // setTitle:forState:; an empty title for a state removes it (the normal title shows).
    void setTitle(const std::string& title, UIControlState state);
    // The title shown in `state` (falling back to the normal title), "" when there is none.
    std::string titleForState(UIControlState state) const;
    void setTitleColor(UIColor* color, UIControlState state);
    rt::Ref<UIColor> titleColorForState(UIControlState state) const;
    UILabel* titleLabel() const { return m_titleLabel.get(); }
    std::string currentTitle() const { return titleForState(state()); }

    void setEnabled(bool e) override;
    void setHighlighted(bool h) override;
    void setSelected(bool s) override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    void setType(UIButtonType type);
    void refreshTitle();
    UIButtonType m_type = UIButtonTypeCustom;
    rt::NonNull<UILabel> m_titleLabel;
    std::map<UIControlState, std::string> m_titles;
    std::map<UIControlState, rt::Ref<UIColor>> m_titleColors;
};
