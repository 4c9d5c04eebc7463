/*
 * Publishes the manager as the current process's shared instance and logs override requests in the
 * current host's record. A request changes nothing in the manager itself, so the lock it answers
 * stays the user's own.
 */
#include "SBOrientationLockManager.h"

#include <foundation/NSString.h>

#include "Host.h"
#include "SharedInstance.h"

namespace {
springboard::SharedInstance<SBOrientationLockManager> g_shared;
} // namespace

SBOrientationLockManager* SBOrientationLockManager::sharedInstance() { return g_shared.get(); }
void SBOrientationLockManager::setSharedInstance(SBOrientationLockManager* manager) { g_shared.set(manager); }

void SBOrientationLockManager::setLockOverrideEnabled(bool enabled, id reason)
{
    auto* host = springboard::Host::current();
    // With no current host there is no record to write to, so the request is dropped.
    if (!host)
        return;
    std::optional<std::string> why;
    // A nil reason, or one that is not an NSString, is recorded as no reason rather than as an
    // empty text.
    if (auto* text = dynamic_cast<NSString*>(reason))
        why = text->utf8();
    host->record().orientationOverrides.push_back({enabled, why});
}

Class SBOrientationLockManager::class_()
{
    return rt::ClassBuilder::subclass<SBOrientationLockManager, NSObject>("SBOrientationLockManager", [](rt::ClassBuilder& b) {
        b.classMethod("sharedInstance", +[](id, SEL) { return Id(SBOrientationLockManager::sharedInstance()); });
        b.member<&SBOrientationLockManager::isEffectivelyLocked>("isEffectivelyLocked");
        b.member<&SBOrientationLockManager::setLockOverrideEnabled>("setLockOverrideEnabled:forReason:");
    });
}
