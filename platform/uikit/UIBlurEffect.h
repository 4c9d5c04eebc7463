#pragma once
// UIBlurEffect: an immutable blur style. Each style stands for what a renderer draws behind a
// blur view: the content below blurred over `blurRadius` points, then a wash of `tint` over
// it. Unknown styles read as light.
#include <runtime/ClassBuilder.h>

#include "UIColor.h"

using UIBlurEffectStyle = long;
inline constexpr UIBlurEffectStyle UIBlurEffectStyleExtraLight = 0;
inline constexpr UIBlurEffectStyle UIBlurEffectStyleLight = 1;
inline constexpr UIBlurEffectStyle UIBlurEffectStyleDark = 2;

class UIBlurEffect final : public NSObject {
protected:
    friend struct rt::Factory;
    UIBlurEffect() = default;
    explicit UIBlurEffect(UIBlurEffectStyle style);

public:
    static Class class_();

    static rt::Ref<UIBlurEffect> effectWithStyle(UIBlurEffectStyle style) { return rt::make<UIBlurEffect>(style); }

    struct Appearance {
        double white; // grey level of the wash, 0 black to 1 white
        double alpha; // opacity of the wash
        double blurRadius; // points
    };
    static Appearance appearanceOf(UIBlurEffectStyle style);

    UIBlurEffectStyle style() const { return m_style; }
    Appearance appearance() const { return appearanceOf(m_style); }
    rt::Ref<UIColor> tintColor() const;
    double blurRadius() const { return appearance().blurRadius; }

private:
    UIBlurEffectStyle m_style = UIBlurEffectStyleLight;
};
