#pragma once
// UIFont: the system font at a point size and a weight, immutable. It maps to one Pango font
// description with an absolute size in points, so text measured with it and text drawn with
// it (at any screen scale) use the same metrics. The face is "Inter" when it is installed
// (package fonts-inter: a neo-grotesque drawn for screens whose proportions and metrics come
// closest to the phone's own system font); otherwise "DejaVu Sans" (fonts-dejavu-core), which
// every Debian system with fontconfig has.
#include <string>

#include <runtime/ClassBuilder.h>

using PangoFontDescription = struct _PangoFontDescription;

using UIFontWeight = double;
inline constexpr UIFontWeight UIFontWeightUltraLight = -0.8;
inline constexpr UIFontWeight UIFontWeightThin = -0.6;
inline constexpr UIFontWeight UIFontWeightLight = -0.4;
inline constexpr UIFontWeight UIFontWeightRegular = 0;
inline constexpr UIFontWeight UIFontWeightMedium = 0.23;
inline constexpr UIFontWeight UIFontWeightSemibold = 0.3;
inline constexpr UIFontWeight UIFontWeightBold = 0.4;
inline constexpr UIFontWeight UIFontWeightHeavy = 0.56;
inline constexpr UIFontWeight UIFontWeightBlack = 0.62;

class UIFont final : public NSObject {
protected:
    friend struct rt::Factory;
    UIFont() = default;
    UIFont(double pointSize, UIFontWeight weight) : m_pointSize(pointSize), m_weight(weight) {}

public:
    ~UIFont() override;
    static Class class_();

    static rt::Ref<UIFont> systemFontOfSize(double pointSize, UIFontWeight weight = UIFontWeightRegular);
    static rt::Ref<UIFont> boldSystemFontOfSize(double pointSize) { return systemFontOfSize(pointSize, UIFontWeightBold); }

    double pointSize() const { return m_pointSize; }
    UIFontWeight weight() const { return m_weight; }
    rt::Ref<UIFont> fontWithSize(double pointSize) const { return systemFontOfSize(pointSize, m_weight); }

    // The family every system font uses in this process ("Inter" or "DejaVu Sans").
    static const std::string& familyName();
    // The CSS-style weight (100 to 900) a platform weight maps to: the nearest of the
    // platform's named weights.
    static int pangoWeight(UIFontWeight weight);
    // Owned by the font; made on first use.
    const PangoFontDescription* pangoDescription() const;

private:
    double m_pointSize = 17;
    UIFontWeight m_weight = UIFontWeightRegular;
    mutable PangoFontDescription* m_description = nullptr;
};
