#pragma once
// UIScreen: the device's main screen, in points, and its scale (pixels per point), read from
// the device at every call so a scenario's choice of phone holds everywhere.
#include <runtime/ClassBuilder.h>

#include "CGGeometry.h"

class UIScreen final : public NSObject {
protected:
    friend struct rt::Factory;
    UIScreen() = default;

public:
    static Class class_();
    static rt::Ref<UIScreen> mainScreen();
    CGRect bounds() const;
    double scale() const;
};
