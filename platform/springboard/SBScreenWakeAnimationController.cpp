/*
 * Puts the display to sleep through the current host and then runs the caller's completion within
 * the same call. Message sends reach the controller through the shared instance set for the
 * current process.
 */
#include "SBScreenWakeAnimationController.h"

#include "Host.h"
#include "SharedInstance.h"

namespace {
springboard::SharedInstance<SBScreenWakeAnimationController> g_shared;
} // namespace

SBScreenWakeAnimationController* SBScreenWakeAnimationController::sharedInstance() { return g_shared.get(); }
void SBScreenWakeAnimationController::setSharedInstance(SBScreenWakeAnimationController* controller) { g_shared.set(controller); }

void SBScreenWakeAnimationController::sleepForSource(long source, Block* completion)
{
    // Only the sleep depends on a host; the completion below runs without one too, so a caller
    // that waits for it can still go on.
    if (auto* host = springboard::Host::current())
        host->sleepDisplay(source);
    // Held while it runs, in case running it drops the caller's last reference.
    rt::Ref<Block> keep(completion);
    if (keep)
        (*keep)();
}

Class SBScreenWakeAnimationController::class_()
{
    return rt::ClassBuilder::subclass<SBScreenWakeAnimationController, NSObject>(
        "SBScreenWakeAnimationController", [](rt::ClassBuilder& b) {
            b.classMethod("sharedInstance", +[](id, SEL) { return Id(SBScreenWakeAnimationController::sharedInstance()); });
            b.member<&SBScreenWakeAnimationController::sleepForSource>("sleepForSource:completion:");
        });
}
