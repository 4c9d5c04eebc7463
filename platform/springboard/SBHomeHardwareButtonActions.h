#pragma once
// SBHomeHardwareButtonActions: what a press of the home button does when it comes up. A dark
// display wakes; on a lit, unlocked display the home screen comes back; on a lit, locked
// display the lock screen shows its passcode keypad.
#include <runtime/ClassBuilder.h>

class SBHomeHardwareButtonActions final : public NSObject {
protected:
    friend struct rt::Factory;
    SBHomeHardwareButtonActions() = default;

public:
    static Class class_();
    virtual void performSinglePressUpActions();
};
