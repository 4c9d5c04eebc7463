#pragma once
// SBUIBiometricResource: biometric unlock's view of the screen. It is told when the screen
// went off and when it is coming on; the host records every note in order, with its time.
#include <runtime/ClassBuilder.h>

class SBUIBiometricResource final : public NSObject {
protected:
    friend struct rt::Factory;
    SBUIBiometricResource() = default;

public:
    static Class class_();
    static SBUIBiometricResource* sharedInstance();
    static void setSharedInstance(SBUIBiometricResource* resource);

    virtual void noteScreenDidTurnOff();
    virtual void noteScreenWillTurnOn();
};
