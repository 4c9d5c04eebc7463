/*
 * Gives the application object its own authentication controller and reads the lock state from the
 * current host at each call, keeping no copy.
 */
#include "SpringBoard.h"

#include <runtime/MessageSend.h>

#include "Host.h"

Id SpringBoard::init()
{
    // Until init has run, authenticationController answers nil.
    m_authentication = rt::create<SBAuthenticationController>();
    return Id(this);
}

bool SpringBoard::isLocked() const
{
    auto* host = springboard::Host::current();
    // With no current host the device counts as unlocked.
    return host && host->state().locked;
}

Class SpringBoard::class_()
{
    return rt::ClassBuilder::subclass<SpringBoard, UIApplication>("SpringBoard", [](rt::ClassBuilder& b) {
        b.member<&SpringBoard::init>("init");
        b.member<&SpringBoard::isLocked>("isLocked");
        b.member<&SpringBoard::authenticationController>("authenticationController");
    });
}
