/*
 * Builds the blur and the button once in init, resizes them on each layout pass, and registers the
 * layout override and accessors with the runtime.
 */
#include "DuskwellVisualEffectButton.h"

#include <runtime/MessageSend.h>

Id DuskwellVisualEffectButton::init()
{
    Id self = UIView::init();
    // If the superclass returns nil or another object, that result goes back and this object gets
    // no subviews.
    if (self.get() != this)
        return self;
    Id made = Id::adopt(class_createInstance(UIVisualEffectView::class_()));
    m_effectView = rt::sendAs<UIVisualEffectView>(made.get(), DW_SEL("initWithEffect:"), UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark));
    addSubview(m_effectView.get());
    m_button = rt::create<UIButton>();
    // Added after the blur, so it sits in front.
    addSubview(m_button.get());
    return self;
}

void DuskwellVisualEffectButton::layoutSubviews()
{
    // Blur and button cover the bounds; the plain view's layout adds nothing.
    if (m_effectView)
        m_effectView->setFrame(bounds());
    // The setter only swaps the reference: a replacement is sized here, but its owner must add it
    // as a subview.
    if (m_button)
        m_button->setFrame(bounds());
}

Class DuskwellVisualEffectButton::class_()
{
    using T = DuskwellVisualEffectButton;
    return rt::ClassBuilder::subclass<T, UIView>("DuskwellVisualEffectButton", [](rt::ClassBuilder& b) {
        b.member<&T::layoutSubviews>("layoutSubviews");
        b.member<&T::button>("button");
        b.member<&T::setButton>("setButton:");
        b.member<&T::effectView>("effectView");
        b.member<&T::setEffectView>("setEffectView:");
    });
}
