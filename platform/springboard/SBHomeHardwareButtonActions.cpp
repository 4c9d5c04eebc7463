/*
 * Chooses the effect of a home button press from the host's state when the button comes up.
 */
#include "SBHomeHardwareButtonActions.h"

#include "Host.h"

void SBHomeHardwareButtonActions::performSinglePressUpActions()
{
    auto* host = springboard::Host::current();
    if (!host)
        return;
    // The display is checked before the lock: on a dark, locked phone the first press only wakes
    // it, and a second one brings the keypad.
    if (!host->state().displayOn)
        host->wakeDisplay();
    else if (host->state().locked)
        host->showPasscodeKeypad();
    else
        host->goHome();
}

Class SBHomeHardwareButtonActions::class_()
{
    return rt::ClassBuilder::subclass<SBHomeHardwareButtonActions, NSObject>("SBHomeHardwareButtonActions", [](rt::ClassBuilder& b) {
        b.member<&SBHomeHardwareButtonActions::performSinglePressUpActions>("performSinglePressUpActions");
    });
}
