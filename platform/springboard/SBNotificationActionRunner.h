#pragma once
// SBNotificationActionRunner: performs notification actions for the host. Each performance is
// recorded (which action, of which request, from which origin) and then done: the default
// action opens the request's application, unlocking the device; the close action removes
// the request from the host's priority list, through the run-time. A completion, when given,
// runs afterwards.
#include <runtime/Block.h>
#include <runtime/ClassBuilder.h>

class SBNotificationActionRunner final : public NSObject {
protected:
    friend struct rt::Factory;
    SBNotificationActionRunner() = default;

public:
    static Class class_();

    // executeAction:fromOrigin:withParameters:completion:
    virtual void executeAction(id action, id origin, id parameters, Block* completion);
};
