/*
 * Formats a colour as text and registers the colour constructors with the run-time, so that
 * message sends reach the same C++ functions.
 */
#include "UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string UIColor::hexString() const
{
    // Clamps before scaling, so extended components still fit two hex digits: 1.2 gives ff, and
    // 0.5 gives 127.5, rounded to 128, or 80.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    char buf[32];
    // Alpha is printed unclamped, and only below 1. An alpha of 0.996 therefore shows as "@1.00",
    // which still tells it from opaque.
    if (alpha >= 1.0)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(red), byte(green), byte(blue));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x@%.2f", byte(red), byte(green), byte(blue), alpha);
    return buf;
}

Class UIColor::class_()
{
    return rt::ClassBuilder::subclass<UIColor, NSObject>("UIColor", [](rt::ClassBuilder& b) {
        b.classMethod("greenColor", +[](id, SEL) { return Id(UIColor::greenColor()); });
        b.classMethod("redColor", +[](id, SEL) { return Id(UIColor::redColor()); });
        b.classMethod("blackColor", +[](id, SEL) { return Id(UIColor::blackColor()); });
        b.classMethod("whiteColor", +[](id, SEL) { return Id(UIColor::whiteColor()); });
        b.classMethod("clearColor", +[](id, SEL) { return Id(UIColor::clearColor()); });
        b.classMethod("colorWithWhite:alpha:", +[](id, SEL, double w, double a) { return Id(UIColor::colorWithWhite(w, a)); });
        b.classMethod("colorWithRed:green:blue:alpha:",
                      +[](id, SEL, double r, double g, double bl, double a) { return Id(UIColor::colorWithRed(r, g, bl, a)); });
        // Answers a new colour, since the components are const.
        b.method("colorWithAlphaComponent:", +[](id self, SEL, double a) { return Id(static_cast<UIColor*>(self)->colorWithAlphaComponent(a)); });
    });
}
