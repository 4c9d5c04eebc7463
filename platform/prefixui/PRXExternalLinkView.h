#pragma once
// PRXExternalLinkView: a tappable row showing a title with a subtitle beneath. The texts and
// their colours are the labels' (headerLabel, subtitleLabel); the tap is the link button's
// (linkButton), a transparent button over the whole row, so a target and action added to it
// for touch-up-inside run when the row is tapped. It stores nothing.
#include <uikit/UIButton.h>
#include <uikit/UILabel.h>

class PRXExternalLinkView : public UIView {
protected:
    friend struct rt::Factory;
    PRXExternalLinkView();

public:
    static Class class_();

    UILabel* headerLabel() const { return m_title.get(); }
    UILabel* subtitleLabel() const { return m_subtitle.get(); }
    UIButton* linkButton() const { return m_button.get(); }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    rt::Ref<UILabel> m_title, m_subtitle;
    rt::Ref<UIButton> m_button;
};
