#include "SBAuthenticationController.h"

#include "Host.h"

void SBAuthenticationController::revokeAuthentication(bool, id)
{
    // A phone drops its unlocked state at once either way; "immediately" only decides whether
    // the grace period of a recent unlock counts, and the stand-in keeps none.
    if (auto* host = springboard::Host::current())
        host->lockDevice();
}

Class SBAuthenticationController::class_()
{
    return rt::ClassBuilder::subclass<SBAuthenticationController, NSObject>("SBAuthenticationController", [](rt::ClassBuilder& b) {
        b.member<&SBAuthenticationController::revokeAuthentication>("_revokeAuthenticationImmediately:forPublicReason:");
    });
}
