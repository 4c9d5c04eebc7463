#pragma once
// DuskwellVisualEffectButton: a dark blur with a plain, untitled button of the same size on
// top of it. Every layout pass gives both the view's bounds, so the blur shows and the button
// takes touches over the whole view whatever its size. Title, target, corner radius, clipping
// and alpha are set by the owner.
#include <uikit/UIButton.h>
#include <uikit/UIVisualEffectView.h>

class DuskwellVisualEffectButton : public UIView {
protected:
    friend struct rt::Factory;
    DuskwellVisualEffectButton() = default;

public:
    static Class class_();

    Id init() override;
    void layoutSubviews() override;

    UIButton* button() const { return m_button.get(); }
    void setButton(UIButton* b) { m_button = b; }
    UIVisualEffectView* effectView() const { return m_effectView.get(); }
    void setEffectView(UIVisualEffectView* v) { m_effectView = v; }

private:
    rt::Ref<UIButton> m_button;
    rt::Ref<UIVisualEffectView> m_effectView;
};
