#include "UIBlurEffect.h"

UIBlurEffect::UIBlurEffect(UIBlurEffectStyle style)
    : m_style(style == UIBlurEffectStyleExtraLight || style == UIBlurEffectStyleDark ? style : UIBlurEffectStyleLight)
{
}

UIBlurEffect::Appearance UIBlurEffect::appearanceOf(UIBlurEffectStyle style)
{
    // Close to what the phone shows: the light styles wash the blur with white (extra light
    // nearly hides what is behind), the dark one with black.
    switch (style) {
    case UIBlurEffectStyleExtraLight: return {0.97, 0.7, 20};
    case UIBlurEffectStyleDark: return {0.0, 0.5, 20};
    default: return {1.0, 0.3, 20};
    }
}

rt::Ref<UIColor> UIBlurEffect::tintColor() const
{
    Appearance a = appearance();
    return UIColor::colorWithWhite(a.white, a.alpha);
}

Class UIBlurEffect::class_()
{
    return rt::ClassBuilder::subclass<UIBlurEffect, NSObject>("UIBlurEffect", [](rt::ClassBuilder& b) {
        b.classMethod("effectWithStyle:", +[](id, SEL, long style) { return Id(UIBlurEffect::effectWithStyle(style)); });
        b.member<&UIBlurEffect::style>("style");
    });
}
