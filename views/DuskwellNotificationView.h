#pragma once
// DuskwellNotificationView: the notification card of the quick reply, a light blur at alpha
// 0.3 with a half-dark header strip over the top fifth, the header text right-aligned in that
// strip, the bold title under it and the message wrapped over as many lines as it needs.
// Each layout pass sizes the title and message to their texts and places them by the card's
// width alone (title top W/7, message top W/6 plus the title's height), so only strip and
// header follow the card's height; text beyond the bottom edge is the owner's to clip.
//
// The header strip belongs to its card: each card makes one in init, holds it, and frames
// only its own. A card never reaches another card's strip, so with a card in each of two
// status-bar windows neither layout moves the other's strip.
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

class DuskwellNotificationView : public UIView {
protected:
    friend struct rt::Factory;
    DuskwellNotificationView() = default;

public:
    static Class class_();

    Id init() override;
    void layoutSubviews() override;

    UIVisualEffectView* effectView() const { return m_effectView.get(); }
    void setEffectView(UIVisualEffectView* v) { m_effectView = v; }
    UILabel* headerLabel() const { return m_headerLabel.get(); }
    void setHeaderLabel(UILabel* l) { m_headerLabel = l; }
    UILabel* titleLabel() const { return m_titleLabel.get(); }
    void setTitleLabel(UILabel* l) { m_titleLabel = l; }
    UILabel* descriptionLabel() const { return m_descriptionLabel.get(); }
    void setDescriptionLabel(UILabel* l) { m_descriptionLabel = l; }
    UIView* headerBanner() const { return m_headerBanner.get(); }
    void setHeaderBanner(UIView* v) { m_headerBanner = v; }

private:
    rt::Ref<UIVisualEffectView> m_effectView;
    rt::Ref<UILabel> m_headerLabel;
    rt::Ref<UILabel> m_titleLabel;
    rt::Ref<UILabel> m_descriptionLabel;
    rt::Ref<UIView> m_headerBanner;
};
