#pragma once
// UIVisualEffectView: a view that shows an effect (a blur) over whatever lies behind it, with
// a content view on top that always covers its bounds (each layout pass sets it). It owns its
// effect and content view for its whole life; a nil effect shows nothing but the content.
#include "UIBlurEffect.h"
#include "UIView.h"

class UIVisualEffectView : public UIView {
protected:
    friend struct rt::Factory;
    UIVisualEffectView();

public:
    static Class class_();

    // initWithEffect:, through the run-time's initWithFrame: with an empty frame.
    virtual Id initWithEffect(UIBlurEffect* effect);

    UIBlurEffect* effect() const { return m_effect.get(); }
    void setEffect(UIBlurEffect* effect) { m_effect = effect; }
    UIView* contentView() const { return m_contentView.get(); }

    void layoutSubviews() override;

private:
    rt::Ref<UIBlurEffect> m_effect;
    rt::NonNull<UIView> m_contentView;
};
