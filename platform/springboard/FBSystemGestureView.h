#pragma once
// FBSystemGestureView: the full-screen view that carries the host's system edge gestures.
// Whether it takes user interaction is what the host reads to decide if edge gestures work;
// touches themselves pass through it to the views beneath.
#include <uikit/UIView.h>

class FBSystemGestureView final : public UIView {
protected:
    friend struct rt::Factory;
    FBSystemGestureView() = default;

public:
    static Class class_();
    UIView* hitTest(CGPoint p) override;
};
