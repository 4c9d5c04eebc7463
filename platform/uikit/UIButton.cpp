/*
 * Keeps titles and title colours in maps keyed by control state and copies the entry for the
 * current state into a label. Whatever can change that choice (type, title, colour, enabled,
 * highlighted, selected) ends in refreshTitle(), so a new setter that affects the title must call
 * it as well.
 */
#include "UIButton.h"

#include <foundation/NSString.h>
#include <runtime/MessageSend.h>

namespace {

rt::Ref<UIColor> systemBlue() { return UIColor::colorWithRed(0, 122.0 / 255, 1, 1); }

// The platform's title fonts: 18 points for custom buttons, 15 for system ones.
double titleSize(UIButtonType type) { return type == UIButtonTypeSystem ? 15 : 18; }

} // namespace

UIButton::UIButton() : m_titleLabel(rt::make<UILabel>())
{
    m_titleLabel->setTextAlignment(NSTextAlignmentCenter);
    m_titleLabel->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    addSubview(m_titleLabel.get());
    // Comes last because setType() sets the label's font and text.
    setType(UIButtonTypeCustom);
}

rt::Ref<UIButton> UIButton::buttonWithType(UIButtonType type)
{
    auto button = rt::create<UIButton>();
    // The run-time's create can answer null, which is passed on to the caller.
    if (button)
        button->setType(type);
    return button;
}

void UIButton::setType(UIButtonType type)
{
    // Types other than system are stored as custom: 7 becomes custom, with an 18-point title.
    m_type = type == UIButtonTypeSystem ? UIButtonTypeSystem : UIButtonTypeCustom;
    m_titleLabel->setFont(UIFont::systemFontOfSize(titleSize(m_type)).get());
    refreshTitle();
}

void UIButton::setTitle(const std::string& title, UIControlState state)
{
    // Erasing, rather than storing "", is what lets titleForState() fall back to the normal title.
    if (title.empty())
        m_titles.erase(state);
    else
        m_titles[state] = title;
    refreshTitle();
}

std::string UIButton::titleForState(UIControlState state) const
{
    // The state is looked up as a whole bit mask. A button both highlighted and selected does not
    // find a title set for highlighted alone and shows the normal one.
    auto it = m_titles.find(state);
    if (it == m_titles.end())
        it = m_titles.find(UIControlStateNormal);
    return it == m_titles.end() ? std::string() : it->second;
}

void UIButton::setTitleColor(UIColor* color, UIControlState state)
{
    if (color)
        m_titleColors[state] = color;
    else
        m_titleColors.erase(state);
    refreshTitle();
}

rt::Ref<UIColor> UIButton::titleColorForState(UIControlState state) const
{
    auto it = m_titleColors.find(state);
    if (it == m_titleColors.end())
        it = m_titleColors.find(UIControlStateNormal);
    if (it != m_titleColors.end())
        return it->second;
    // Reached when neither the state nor the normal state has a colour, so the default depends on
    // the button's type.
    return m_type == UIButtonTypeSystem ? systemBlue() : UIColor::whiteColor();
}

void UIButton::refreshTitle()
{
    m_titleLabel->setText(currentTitle());
    m_titleLabel->setTextColor(titleColorForState(state()).get());
}

void UIButton::setEnabled(bool e)
{
    // The base class goes first so that state() already has the new value when the title is
    // refreshed. When disabling, it also calls the virtual setHighlighted(), which refreshes once
    // more.
    UIControl::setEnabled(e);
    refreshTitle();
}

void UIButton::setHighlighted(bool h)
{
    UIControl::setHighlighted(h);
    refreshTitle();
}

void UIButton::setSelected(bool s)
{
    UIControl::setSelected(s);
    refreshTitle();
}

void UIButton::layoutSubviews()
{
    UIControl::layoutSubviews();
    // Uses bounds, not the frame, because a subview's frame is in the button's own coordinates.
    m_titleLabel->setFrame(bounds());
}

// The fitting size is the label's alone, with no margin added.
CGSize UIButton::sizeThatFits(CGSize size) const { return m_titleLabel->sizeThatFits(size); }

Class UIButton::class_()
{
    return rt::ClassBuilder::subclass<UIButton, UIControl>("UIButton", [](rt::ClassBuilder& b) {
        b.classMethod("buttonWithType:", +[](id, SEL, long type) { return Id(UIButton::buttonWithType(type)); });
        b.method("setTitle:forState:", +[](id self, SEL, id title, unsigned long state) {
            static_cast<UIButton*>(self)->setTitle(textOf(dynamic_cast<NSString*>(title)), state);
        });
        b.method("titleForState:", +[](id self, SEL, unsigned long state) {
            std::string t = static_cast<UIButton*>(self)->titleForState(state);
            // A missing title reaches message senders as nil, not as an empty string.
            return t.empty() ? Id() : Id(NSString::make(std::move(t)));
        });
        b.member<&UIButton::setTitleColor>("setTitleColor:forState:");
        b.member<&UIButton::titleColorForState>("titleColorForState:");
        b.member<&UIButton::titleLabel>("titleLabel");
        b.member<&UIButton::buttonType>("buttonType");
    });
}
