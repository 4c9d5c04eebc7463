/*
 * Gives access to one shared icon controller, through which senders reach the icon catalog by way
 * of `model`.
 */
#include "SBIconController.h"

#include <runtime/MessageSend.h>

#include "SharedInstance.h"

namespace {
// Shared by the static getter and setter below; the run-time's `sharedInstance` goes through the
// same getter.
springboard::SharedInstance<SBIconController> g_shared;
} // namespace

SBIconController* SBIconController::sharedInstance() { return g_shared.get(); }
void SBIconController::setSharedInstance(SBIconController* controller) { g_shared.set(controller); }

Id SBIconController::init()
{
    // model() is null until this has run.
    m_model = rt::create<SBIconCatalog>();
    return Id(this);
}

Class SBIconController::class_()
{
    return rt::ClassBuilder::subclass<SBIconController, NSObject>("SBIconController", [](rt::ClassBuilder& b) {
        b.classMethod("sharedInstance", +[](id, SEL) { return Id(SBIconController::sharedInstance()); });
        b.member<&SBIconController::model>("model");
    });
}
