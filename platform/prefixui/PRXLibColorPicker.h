#pragma once
// PRXLibColorPicker: a row with a title, the colour's text and a round swatch of the colour,
// bound to a key of a preference domain. initWithKey:identifier:withDefaultHEX: reads the
// stored colour string once and shows it, or the default when none is stored (a string that
// names no colour is shown as stored, its swatch in the default colour). A colour the user
// picks is stored under the key as its colour string, even when it is the one shown: picking
// is a choice, and the host treats a stored colour differently from none.
#include <string>

#include <foundation/PropertyListFile.h>
#include <uikit/UILabel.h>

class PRXLibColorPicker : public UIView {
protected:
    friend struct rt::Factory;
    PRXLibColorPicker();

public:
    static Class class_();

    Id initWithKey(std::string key, std::string domain, std::string defaultHex);

    const std::string& key() const { return m_key; }
    const std::string& identifier() const { return m_identifier; }
    const std::string& defaultHex() const { return m_default; }
    // The colour string shown now.
    const std::string& colourString() const { return m_shown; }
    UILabel* headerLabel() const { return m_title.get(); }
    UIView* swatch() const { return m_swatch.get(); }

    // The user's pick: shows the colour and stores its string; says why when it was not stored.
    [[nodiscard]] platform::Status pickColour(const std::string& colour);

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    void show(std::string colour);
    std::string m_key, m_identifier, m_default, m_shown;
    rt::Ref<UILabel> m_title, m_text;
    rt::Ref<UIView> m_swatch;
};
