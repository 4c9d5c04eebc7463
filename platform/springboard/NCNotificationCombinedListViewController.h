#pragma once
// NCNotificationCombinedListViewController: the controller of the host's notification list.
// The host makes it at boot with alloc and `init` sent through the run-time, and keeps the
// object that init answered; init makes its priority list.
#include <uikit/UIViewController.h>

#include "NCNotificationPriorityList.h"

class NCNotificationCombinedListViewController final : public UIViewController {
public:
    static Class class_();

    Id init() override;
    NCNotificationPriorityList* notificationPriorityList() const { return m_list.get(); }

private:
    rt::Ref<NCNotificationPriorityList> m_list;
};
