#include "NCNotificationCombinedListViewController.h"

#include <runtime/MessageSend.h>

Id NCNotificationCombinedListViewController::init()
{
    m_list = rt::create<NCNotificationPriorityList>();
    return Id(this);
}

Class NCNotificationCombinedListViewController::class_()
{
    return rt::ClassBuilder::subclass<NCNotificationCombinedListViewController, UIViewController>(
        "NCNotificationCombinedListViewController", [](rt::ClassBuilder& b) {
            b.member<&NCNotificationCombinedListViewController::init>("init");
            b.member<&NCNotificationCombinedListViewController::notificationPriorityList>("notificationPriorityList");
        });
}
