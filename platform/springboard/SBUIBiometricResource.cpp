/*
 * Turns the two screen notices into timed entries in the current host's record. Both go through
 * one helper, which adds the method's name and the main run loop's time; the object itself keeps
 * no state, so the order of the calls lives in the record alone.
 */
#include "SBUIBiometricResource.h"

#include "Host.h"
#include "SharedInstance.h"

namespace {
springboard::SharedInstance<SBUIBiometricResource> g_shared;

void note(const char* what)
{
    // With no current host the notice is dropped, not kept for later.
    if (auto* host = springboard::Host::current())
        host->record().biometricNotes.push_back({what, platform::RunLoop::main().now()});
}
} // namespace

SBUIBiometricResource* SBUIBiometricResource::sharedInstance() { return g_shared.get(); }
void SBUIBiometricResource::setSharedInstance(SBUIBiometricResource* resource) { g_shared.set(resource); }

void SBUIBiometricResource::noteScreenDidTurnOff() { note("noteScreenDidTurnOff"); }
void SBUIBiometricResource::noteScreenWillTurnOn() { note("noteScreenWillTurnOn"); }

Class SBUIBiometricResource::class_()
{
    return rt::ClassBuilder::subclass<SBUIBiometricResource, NSObject>("SBUIBiometricResource", [](rt::ClassBuilder& b) {
        b.classMethod("sharedInstance", +[](id, SEL) { return Id(SBUIBiometricResource::sharedInstance()); });
        b.member<&SBUIBiometricResource::noteScreenDidTurnOff>("noteScreenDidTurnOff");
        b.member<&SBUIBiometricResource::noteScreenWillTurnOn>("noteScreenWillTurnOn");
    });
}
