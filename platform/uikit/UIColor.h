#pragma once
// UIColor: an immutable RGBA colour, components 0 to 1 (extended values are kept as given).
// Named colours and constructors are the platform's: greenColor is (0, 1, 0), redColor
// (1, 0, 0), clearColor transparent black, colorWithWhite:alpha: a grey. Every constructor
// answers a colour.
#include <string>

#include <runtime/ClassBuilder.h>

class UIColor final : public NSObject {
protected:
    friend struct rt::Factory;
    UIColor() = default;
    UIColor(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}

public:
    static Class class_();

    static rt::NonNull<UIColor> colorWithRed(double r, double g, double b, double a) { return rt::NonNull(rt::make<UIColor>(r, g, b, a)); }
    static rt::NonNull<UIColor> colorWithWhite(double white, double a) { return rt::NonNull(rt::make<UIColor>(white, white, white, a)); }
    static rt::NonNull<UIColor> greenColor() { return colorWithRed(0, 1, 0, 1); }
    static rt::NonNull<UIColor> redColor() { return colorWithRed(1, 0, 0, 1); }
    static rt::NonNull<UIColor> blackColor() { return colorWithWhite(0, 1); }
    static rt::NonNull<UIColor> whiteColor() { return colorWithWhite(1, 1); }
    static rt::NonNull<UIColor> clearColor() { return colorWithWhite(0, 0); }

    rt::NonNull<UIColor> colorWithAlphaComponent(double a) const { return colorWithRed(red, green, blue, a); }
    bool isEqual(const UIColor* o) const { return o && o->red == red && o->green == green && o->blue == blue && o->alpha == alpha; }
    // "#rrggbb" (and "@a" with two decimals when not opaque), for inspection and traces.
    std::string hexString() const;

    const double red = 0, green = 0, blue = 0, alpha = 1;
};
