#pragma once
// PRXPreferencesSwitchView: a row with a title, a grey subtitle beneath and a switch at its
// right end, bound to a key of a preference domain (setIdentifier: the domain, setSpecifier:
// the key, setValue: the default state). loadValue shows the state stored under the key, or
// the default when nothing readable is stored; every toggle of the switch stores the new state
// there as a boolean. Nothing is stored until the switch is toggled.
#include <string>

#include <uikit/UILabel.h>
#include <uikit/UISwitch.h>

class PRXPreferencesSwitchView : public UIView {
protected:
    friend struct rt::Factory;
    PRXPreferencesSwitchView();

public:
    static Class class_();

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string domain) { m_identifier = std::move(domain); }
    const std::string& key() const { return m_key; }
    void setSpecifier(std::string key) { m_key = std::move(key); }
    bool defaultValue() const { return m_default; }
    void setValue(bool defaultState) { m_default = defaultState; }
    const std::string& headerText() const { return m_title->text(); }
    void setHeaderText(std::string text) { m_title->setText(std::move(text)); }
    const std::string& subtitleText() const { return m_subtitle->text(); }
    void setSubtitleText(std::string text) { m_subtitle->setText(std::move(text)); }

    void loadValue();
    UISwitch* control() const { return m_switch.get(); }
    UILabel* titleLabel() const { return m_title.get(); }
    UILabel* subtitleLabel() const { return m_subtitle.get(); }
    // Whether the last toggle's value reached the preference file.
    bool lastStoreSucceeded() const { return m_storeError.empty(); }
    // Why the last value did not reach the preference file (empty when it did).
    const std::string& lastStoreError() const { return m_storeError; }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    void switchChanged(UISwitch* sender);
    std::string m_identifier, m_key;
    bool m_default = false;
    std::string m_storeError;
    rt::Ref<UILabel> m_title, m_subtitle;
    rt::Ref<UISwitch> m_switch;
};
