#pragma once
// SBScreenWakeAnimationController: puts the display to sleep. Its own sleep turns the
// backlight off and locks the device, then runs the completion it was given.
#include <runtime/Block.h>
#include <runtime/ClassBuilder.h>

// Who asked for a sleep; the host passes one of these as the source.
enum SBSleepSource : long {
    SBSleepSourceLockButton = 0,
    SBSleepSourceIdleTimer = 1,
    SBSleepSourceProximity = 2,
    SBSleepSourceOther = 3,
};

class SBScreenWakeAnimationController final : public NSObject {
protected:
    friend struct rt::Factory;
    SBScreenWakeAnimationController() = default;

public:
    static Class class_();
    static SBScreenWakeAnimationController* sharedInstance();
    static void setSharedInstance(SBScreenWakeAnimationController* controller);

    // sleepForSource:completion:
    virtual void sleepForSource(long source, Block* completion);
};
