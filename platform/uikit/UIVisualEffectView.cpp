/*
 * Keeps a content view as the first subview and stretches it over the bounds at layout, so it has
 * no useful size before the first pass.
 */
#include "UIVisualEffectView.h"

#include <runtime/MessageSend.h>

UIVisualEffectView::UIVisualEffectView() : m_contentView(rt::make<UIView>()) { addSubview(m_contentView.get()); }

Id UIVisualEffectView::initWithEffect(UIBlurEffect* effect)
{
    Id self = rt::send<Id>(this, DW_SEL("initWithFrame:"), CGRectZero);
    // The initialiser may answer another object or nil, so the effect goes to what it answered,
    // not to this.
    if (auto* view = dynamic_cast<UIVisualEffectView*>(self.get()))
        view->setEffect(effect);
    return self;
}

void UIVisualEffectView::layoutSubviews()
{
    UIView::layoutSubviews();
    // bounds is in this view's own coordinates, the ones a subview's frame uses, so a shifted
    // origin is covered too.
    m_contentView->setFrame(bounds());
}

Class UIVisualEffectView::class_()
{
    return rt::ClassBuilder::subclass<UIVisualEffectView, UIView>("UIVisualEffectView", [](rt::ClassBuilder& b) {
        b.member<&UIVisualEffectView::initWithEffect>("initWithEffect:");
        b.member<&UIVisualEffectView::effect>("effect");
        b.member<&UIVisualEffectView::setEffect>("setEffect:");
        b.member<&UIVisualEffectView::contentView>("contentView");
    });
}
