/*
 * Turns a press of the lock button into a wake or a sleep request, depending on whether the
 * display is on.
 */
#include "SBLockHardwareButtonActions.h"

#include <runtime/MessageSend.h>

#include "Host.h"
#include "SBScreenWakeAnimationController.h"

void SBLockHardwareButtonActions::performSinglePressAction()
{
    auto* host = springboard::Host::current();
    if (!host)
        return;
    if (!host->state().displayOn) {
        // The press ends here, so one that wakes the display cannot also send it to sleep. Whether
        // the device is locked plays no part.
        host->wakeDisplay();
        return;
    }
    host->sendSleepRequest(SBSleepSourceLockButton);
}

Class SBLockHardwareButtonActions::class_()
{
    return rt::ClassBuilder::subclass<SBLockHardwareButtonActions, NSObject>("SBLockHardwareButtonActions", [](rt::ClassBuilder& b) {
        b.member<&SBLockHardwareButtonActions::performSinglePressAction>("performSinglePressAction");
    });
}
