#include "FBSystemService.h"

#include "Host.h"
#include "SharedInstance.h"

namespace {
springboard::SharedInstance<FBSystemService> g_shared;
} // namespace

FBSystemService* FBSystemService::sharedInstance() { return g_shared.get(); }
void FBSystemService::setSharedInstance(FBSystemService* service) { g_shared.set(service); }

void FBSystemService::exitAndRelaunch(bool)
{
    // SpringBoard is started again by the system whenever it quits, so a plain exit ends the
    // same way as a relaunch.
    if (auto* host = springboard::Host::current())
        host->noteRelaunchRequested();
}

Class FBSystemService::class_()
{
    return rt::ClassBuilder::subclass<FBSystemService, NSObject>("FBSystemService", [](rt::ClassBuilder& b) {
        b.classMethod("sharedInstance", +[](id, SEL) { return Id(FBSystemService::sharedInstance()); });
        b.member<&FBSystemService::exitAndRelaunch>("exitAndRelaunch:");
    });
}
