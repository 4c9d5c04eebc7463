#include "FBSystemGestureView.h"

UIView* FBSystemGestureView::hitTest(CGPoint p)
{
    // The gestures are recognised by the system, not by touches on this view.
    UIView* hit = UIView::hitTest(p);
    return hit == this ? nullptr : hit;
}

Class FBSystemGestureView::class_()
{
    return rt::ClassBuilder::subclass<FBSystemGestureView, UIView>("FBSystemGestureView", nullptr);
}
