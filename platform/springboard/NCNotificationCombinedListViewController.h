#pragma once
// NCNotificationCombinedListViewController: the controller of the host's notification list.
// The host makes it with alloc and `init` sent through the run-time (at boot, or later when a
// scenario asks for that), keeps the object that init answered and hands it the host's
// priority list, which exists from boot whether or not a controller does.
#include <uikit/UIViewController.h>

#include "NCNotificationPriorityList.h"

class NCNotificationCombinedListViewController final : public UIViewController {
protected:
    friend struct rt::Factory;
    NCNotificationCombinedListViewController() = default;

public:
    static Class class_();

    NCNotificationPriorityList* notificationPriorityList() const { return m_list.get(); }
    void setNotificationPriorityList(NCNotificationPriorityList* list) { m_list = list; }

private:
    rt::Ref<NCNotificationPriorityList> m_list;
};
