#pragma once
// SBLockHardwareButtonActions: what a press of the lock (side) button does. On a lit display
// it asks the screen-wake animation controller to sleep, through the run-time, so that a
// replacement of that sleep decides; on a dark display it wakes the display.
#include <runtime/ClassBuilder.h>

class SBLockHardwareButtonActions final : public NSObject {
protected:
    friend struct rt::Factory;
    SBLockHardwareButtonActions() = default;

public:
    static Class class_();
    virtual void performSinglePressAction();
};
