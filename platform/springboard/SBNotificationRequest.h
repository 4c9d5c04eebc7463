#pragma once
// SBNotificationRequest: one notification as the host's lists hold it: its identifier, the
// section (application) it belongs to and the parent section that groups it, its content and
// its default and close actions. Everything but the identifier may be nil. The request owns
// its content and actions; it can give back the IncomingNotification it was made from, so a
// relaunched host can restore its pending notifications.
#include <runtime/ClassBuilder.h>

#include "NCNotificationAction.h"
#include "IncomingNotification.h"
#include "SBNotificationContent.h"

class SBNotificationRequest final : public NSObject {
protected:
    friend struct rt::Factory;
    SBNotificationRequest() = default;

public:
    static Class class_();

    // A request carrying `incoming` (whose identifier must be set), acted on by `runner`.
    static rt::Ref<SBNotificationRequest> make(const springboard::IncomingNotification& incoming, SBNotificationActionRunner* runner);

    const std::string& identifier() const { return m_notification.identifier; }
    const springboard::IncomingNotification& notification() const { return m_notification; }
    // The application the request opens: its section, else its parent section, else "".
    std::string applicationIdentifier() const;

    SBNotificationContent* content() const { return m_content.get(); }
    NCNotificationAction* defaultAction() const { return m_defaultAction.get(); }
    NCNotificationAction* closeAction() const { return m_closeAction.get(); }

private:
    springboard::IncomingNotification m_notification;
    rt::Ref<SBNotificationContent> m_content;
    rt::Ref<NCNotificationAction> m_defaultAction;
    rt::Ref<NCNotificationAction> m_closeAction;
};
