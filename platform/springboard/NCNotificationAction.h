#pragma once
// NCNotificationAction: one thing a notification request lets the user do: its default
// action (open the application) or its close action (dismiss the notification). The action
// links weakly to its request, which owns it, and is performed by its action runner.
#include <runtime/Weak.h>

#include "SBNotificationActionRunner.h"

class SBNotificationRequest;

class NCNotificationAction final : public NSObject {
public:
    enum class Kind { Default, Close };

protected:
    friend struct rt::Factory;
    NCNotificationAction() = default;
    NCNotificationAction(Kind kind, SBNotificationRequest* request, SBNotificationActionRunner* runner);
public:
    static Class class_();

    Kind kind() const { return m_kind; }
    const char* kindName() const { return m_kind == Kind::Default ? "default" : "close"; }
    SBNotificationRequest* request() const;
    SBNotificationActionRunner* actionRunner() const { return m_runner.get(); }

private:
    Kind m_kind = Kind::Default;
    rt::Weak<SBNotificationRequest> m_request;
    rt::Ref<SBNotificationActionRunner> m_runner;
};
