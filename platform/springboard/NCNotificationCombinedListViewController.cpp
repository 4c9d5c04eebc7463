/*
 * Registers the list controller as a UIViewController subclass whose one added method,
 * notificationPriorityList, lets extensions reach the host's list through the run-time.
 */
#include "NCNotificationCombinedListViewController.h"

#include <runtime/MessageSend.h>

Class NCNotificationCombinedListViewController::class_()
{
    return rt::ClassBuilder::subclass<NCNotificationCombinedListViewController, UIViewController>(
        "NCNotificationCombinedListViewController", [](rt::ClassBuilder& b) {
            b.member<&NCNotificationCombinedListViewController::notificationPriorityList>("notificationPriorityList");
        });
}
