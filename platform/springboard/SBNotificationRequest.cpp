/*
 * Builds a request from an incoming notification and answers message sends about it. The request
 * keeps a copy of the whole notification, which the identifier and section getters read, while the
 * content and action objects are made once at the start and handed out as stored.
 */
#include "SBNotificationRequest.h"

#include <foundation/NSString.h>

namespace {
Id text(const std::optional<std::string>& s) { return s ? Id(NSString::make(*s)) : Id(); }
} // namespace

rt::Ref<SBNotificationRequest> SBNotificationRequest::make(const springboard::IncomingNotification& incoming, SBNotificationActionRunner* runner)
{
    auto request = rt::make<SBNotificationRequest>();
    request->m_notification = incoming;
    // The flag decides, not the texts: a notification flagged as having content but carrying no
    // texts still gets a content object, whose three texts are nil.
    if (incoming.hasContent)
        request->m_content = rt::make<SBNotificationContent>(incoming.title, incoming.header, incoming.message);
    // Both actions are made together with the same runner, so they are either both set or both
    // nil.
    if (incoming.hasActions) {
        request->m_defaultAction = rt::make<NCNotificationAction>(NCNotificationAction::Kind::Default, request.get(), runner);
        request->m_closeAction = rt::make<NCNotificationAction>(NCNotificationAction::Kind::Close, request.get(), runner);
    }
    return request;
}

std::string SBNotificationRequest::applicationIdentifier() const
{
    // A section set to an empty string still wins over the parent; only an absent one falls
    // through.
    if (m_notification.sectionIdentifier)
        return *m_notification.sectionIdentifier;
    return m_notification.parentSectionIdentifier.value_or("");
}

Class SBNotificationRequest::class_()
{
    return rt::ClassBuilder::subclass<SBNotificationRequest, NSObject>("SBNotificationRequest", [](rt::ClassBuilder& b) {
        b.method("notificationIdentifier", +[](id self, SEL) {
            return Id(NSString::make(static_cast<SBNotificationRequest*>(self)->identifier()));
        });
        b.method("sectionIdentifier", +[](id self, SEL) { return text(static_cast<SBNotificationRequest*>(self)->notification().sectionIdentifier); });
        b.method("parentSectionIdentifier", +[](id self, SEL) {
            return text(static_cast<SBNotificationRequest*>(self)->notification().parentSectionIdentifier);
        });
        b.member<&SBNotificationRequest::content>("content");
        b.member<&SBNotificationRequest::defaultAction>("defaultAction");
        b.member<&SBNotificationRequest::closeAction>("closeAction");
    });
}
