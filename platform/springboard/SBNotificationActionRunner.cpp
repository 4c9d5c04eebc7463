/*
 * Carries out a notification's action in three steps: it logs the performance in the host's
 * record, applies the effect to the host, then runs the completion. The action leads to its
 * request, which supplies the identifiers for the log and the target of the effect. With no
 * current host, or an action of another class, the first two steps are skipped and the completion
 * still runs.
 */
#include "SBNotificationActionRunner.h"

#include <foundation/RunLoop.h>
#include <foundation/Trace.h>

#include "Host.h"
#include "NCNotificationAction.h"
#include "SBNotificationRequest.h"

void SBNotificationActionRunner::executeAction(id action, id origin, id parameters, Block* completion)
{
    // Holds a reference until the call returns, so the completion outlives the host's work below
    // even if that drops the caller's.
    rt::Ref<Block> keep(completion);
    auto* host = springboard::Host::current();
    rt::Ref<NCNotificationAction> performed(dynamic_cast<NCNotificationAction*>(action));
    if (host && performed) {
        // The request may be gone by now: the record then gets empty identifiers, the default
        // action opens "" and a close removes nothing.
        rt::Ref<SBNotificationRequest> request(performed->request());
        host->record().performedActions.push_back({
            performed->kindName(),
            request ? request->identifier() : std::string(),
            request ? request->applicationIdentifier() : std::string(),
            origin ? class_getName(object_getClass(origin)) : "nil",
            parameters != nullptr,
            platform::RunLoop::main().now(),
        });
        platform::Trace::lazy("host", [&] {
            return std::string("performed the ") + performed->kindName() + " action of " +
                   (request ? "\"" + request->identifier() + "\"" : std::string("a gone notification")) + " from " +
                   host->record().performedActions.back().originClass;
        });
        if (performed->kind() == NCNotificationAction::Kind::Default)
            host->openApplication(request ? request->applicationIdentifier() : std::string());
        else if (request)
            host->removeRequest(request.get());
    }
    if (keep)
        (*keep)();
}

Class SBNotificationActionRunner::class_()
{
    return rt::ClassBuilder::subclass<SBNotificationActionRunner, NSObject>("SBNotificationActionRunner", [](rt::ClassBuilder& b) {
        b.member<&SBNotificationActionRunner::executeAction>("executeAction:fromOrigin:withParameters:completion:");
    });
}
