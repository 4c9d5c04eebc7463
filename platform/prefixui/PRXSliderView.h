#pragma once
// PRXSliderView: a row with a title above a slider across the row, bound to a key of a
// preference domain (setIdentifier: the domain, setSpecifier: the key). loadValue moves the
// slider to the number stored under the key, brought into the slider's range; with nothing
// readable stored the slider keeps its own starting position. Every value-changed of the
// slider stores its value there as a real (the slider's single-precision value, widened).
// Nothing is stored until the slider moves.
#include <string>

#include <uikit/UILabel.h>
#include <uikit/UISlider.h>

class PRXSliderView : public UIView {
protected:
    friend struct rt::Factory;
    PRXSliderView();

public:
    static Class class_();

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string domain) { m_identifier = std::move(domain); }
    const std::string& key() const { return m_key; }
    void setSpecifier(std::string key) { m_key = std::move(key); }

    UILabel* titleLabel() const { return m_title.get(); }
    UISlider* slider() const { return m_slider.get(); }
    void loadValue();
    bool lastStoreSucceeded() const { return m_storeError.empty(); }
    // Why the last value did not reach the preference file (empty when it did).
    const std::string& lastStoreError() const { return m_storeError; }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    void sliderChanged(UISlider* sender);
    std::string m_identifier, m_key;
    std::string m_storeError;
    rt::Ref<UILabel> m_title;
    rt::Ref<UISlider> m_slider;
};
