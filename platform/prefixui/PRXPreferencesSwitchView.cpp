/*
 * Connects a switch to one boolean preference. The owner sets domain, key and default first and
 * then calls loadValue, which reads the store and positions the switch. From then on control runs
 * the other way: the switch sends switchChanged:, which writes the new state and records the
 * outcome in m_storeError.
 */
#include "PRXPreferencesSwitchView.h"

#include <foundation/NSString.h>

#include "PaneStyle.h"
#include "PreferenceDomain.h"
#include "StoredValue.h"

using namespace prefixui;

PRXPreferencesSwitchView::PRXPreferencesSwitchView()
    : m_title(rt::make<UILabel>()), m_subtitle(rt::make<UILabel>()), m_switch(rt::make<UISwitch>())
{
    m_title->setFont(UIFont::systemFontOfSize(style::kTitleSize).get());
    m_subtitle->setFont(UIFont::systemFontOfSize(style::kSubtitleSize).get());
    m_subtitle->setTextColor(style::secondaryText().get());
    // Two lines at most, to suit the 34-point height the subtitle gets in layoutSubviews.
    m_subtitle->setNumberOfLines(2);
    addSubview(m_title.get());
    addSubview(m_subtitle.get());
    addSubview(m_switch.get());
    // The switch finds its handler by selector, so this name must match the one registered in
    // class_.
    m_switch->addTarget(this, DW_SEL("switchChanged:"), UIControlEventValueChanged);
}

void PRXPreferencesSwitchView::loadValue()
{
    const auto stored = PreferenceDomain::value(m_identifier, m_key);
    const auto state = stored ? StoredValue::asBool(*stored) : std::nullopt;
    // Both a missing value and one that is no boolean end up as m_default, so setValue has to come
    // before this call to have an effect on the switch.
    m_switch->setOn(state.value_or(m_default));
}

void PRXPreferencesSwitchView::switchChanged(UISwitch* sender)
{
    // The message doubles as the success flag: lastStoreSucceeded only tests whether it is empty.
    // Each toggle replaces it, so it describes the latest attempt alone. A null sender stores
    // nothing and leaves the previous message.
    if (sender)
        m_storeError = PreferenceDomain::store(m_identifier, m_key, platform::PropertyList(sender->isOn())).error().message;
}

CGSize PRXPreferencesSwitchView::sizeThatFits(CGSize size) const { return {size.width, style::kSwitchRowHeight}; }

void PRXPreferencesSwitchView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // Three insets are taken off: left of the text, between text and switch, and right of the
    // switch.
    const double textWidth = std::max(0.0, b.size.width - 3 * style::kInset - UISwitch::kWidth);
    m_title->setFrame(CGRectMake(style::kInset, 8, textWidth, 22));
    m_subtitle->setFrame(CGRectMake(style::kInset, 30, textWidth, 34));
    m_switch->setFrame(CGRectMake(b.size.width - style::kInset - UISwitch::kWidth, (b.size.height - UISwitch::kHeight) / 2,
                                  UISwitch::kWidth, UISwitch::kHeight));
}

Class PRXPreferencesSwitchView::class_()
{
    using T = PRXPreferencesSwitchView;
    return rt::ClassBuilder::subclass<T, UIView>("PRXPreferencesSwitchView", [](rt::ClassBuilder& b) {
        b.method("setIdentifier:", +[](id self, SEL, id s) { static_cast<T*>(self)->setIdentifier(textOf(dynamic_cast<NSString*>(s))); });
        b.method("setSpecifier:", +[](id self, SEL, id s) { static_cast<T*>(self)->setSpecifier(textOf(dynamic_cast<NSString*>(s))); });
        // Sets the default only; the switch does not move until loadValue runs.
        b.member<&T::setValue>("setValue:");
        b.method("setHeaderText:", +[](id self, SEL, id s) { static_cast<T*>(self)->setHeaderText(textOf(dynamic_cast<NSString*>(s))); });
        b.method("setSubtitleText:", +[](id self, SEL, id s) { static_cast<T*>(self)->setSubtitleText(textOf(dynamic_cast<NSString*>(s))); });
        b.member<&T::loadValue>("loadValue");
        b.member<&T::switchChanged>("switchChanged:");
        b.member<&T::control>("control");
        b.member<&T::titleLabel>("titleLabel");
        b.member<&T::subtitleLabel>("subtitleLabel");
    });
}
