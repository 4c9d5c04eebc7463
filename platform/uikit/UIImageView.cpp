/*
 * Works out where an image lies in the view's bounds and which tint a template image takes. Both
 * answers are computed at each call from the bounds, the image, the content mode and the superview
 * chain, so there is nothing to invalidate when one of these changes.
 */
#include "UIImageView.h"

#include <algorithm>

#include <runtime/MessageSend.h>

UIImageView::UIImageView() { setUserInteractionEnabled(false); }

Id UIImageView::initWithImage(UIImage* image)
{
    Id self = rt::send<Id>(this, DW_SEL("initWithFrame:"), CGRectMake(0, 0, image ? image->size().width : 0, image ? image->size().height : 0));
    // The initialiser may answer another object, so the image goes to the one it returned.
    if (auto* view = dynamic_cast<UIImageView*>(self.get()))
        view->setImage(image);
    return self;
}

CGRect UIImageView::imageRect() const
{
    CGRect b = bounds();
    if (!m_image)
        return {b.origin, {}};
    CGSize s = m_image->size();
    if (s.width <= 0 || s.height <= 0)
        return {b.origin, {}};
    auto centred = [&](double scale) {
        double w = s.width * scale, h = s.height * scale;
        return CGRectMake(b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2, w, h);
    };
    // A 100 × 50 image in 200 × 200 bounds gives sx = 2 and sy = 4. Fit takes 2: 200 × 100, 50
    // points down. Fill takes 4: 400 × 200, starting 100 points left of the bounds.
    double sx = b.size.width / s.width, sy = b.size.height / s.height;
    switch (m_contentMode) {
    case UIViewContentModeScaleAspectFit: return centred(std::min(sx, sy));
    case UIViewContentModeScaleAspectFill: return centred(std::max(sx, sy));
    case UIViewContentModeCenter: return centred(1);
    default: return b;
    }
}

rt::Ref<UIColor> UIImageView::effectiveTintColor() const
{
    for (const UIView* v = this; v; v = v->superview())
        if (v->tintColor())
            return rt::Ref<UIColor>(v->tintColor());
    return UIColor::colorWithRed(0, 122.0 / 255, 1, 1);
}

Class UIImageView::class_()
{
    return rt::ClassBuilder::subclass<UIImageView, UIView>("UIImageView", [](rt::ClassBuilder& b) {
        b.member<&UIImageView::initWithImage>("initWithImage:");
        b.member<&UIImageView::image>("image");
        b.member<&UIImageView::setImage>("setImage:");
        b.member<&UIImageView::contentMode>("contentMode");
        b.member<&UIImageView::setContentMode>("setContentMode:");
        b.member<&UIView::tintColor>("tintColor");
        b.member<&UIView::setTintColor>("setTintColor:");
    });
}
