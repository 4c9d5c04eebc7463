/*
 * Gives the action its two links, weak to the request that owns it and strong to the runner, and
 * exposes only actionRunner to the run-time.
 */
#include "NCNotificationAction.h"

#include "SBNotificationRequest.h"

NCNotificationAction::NCNotificationAction(Kind kind, SBNotificationRequest* request, SBNotificationActionRunner* runner)
    : m_kind(kind), m_request(request), m_runner(runner)
{
}

SBNotificationRequest* NCNotificationAction::request() const { return m_request.get(); }

Class NCNotificationAction::class_()
{
    return rt::ClassBuilder::subclass<NCNotificationAction, NSObject>("NCNotificationAction", [](rt::ClassBuilder& b) {
        b.member<&NCNotificationAction::actionRunner>("actionRunner");
    });
}
