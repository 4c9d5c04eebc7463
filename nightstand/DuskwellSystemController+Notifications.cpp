// Notifications: whether one may take over the layer, its presentation in the quick look, the
// return four seconds later, and the list of applications with pending notifications behind
// the indicator dot.
#include <foundation/NSString.h>
#include <foundation/RunLoop.h>
#include <uikit/UIDevice.h>
#include <uikit/UIScreen.h>
#include <views/DuskwellAnimatedGlyphView.h>
#include <views/DuskwellChargingViewController.h>
#include <views/DuskwellIndicatorViewController.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>

#include "DuskwellSystemController.h"
#include "HostObjects.h"

namespace {
constexpr int64_t kReturnDelay = 4000000000;
constexpr const char* kSkippedApplication = "com.emberfinch.Kindlewatt";
} // namespace

bool DuskwellSystemController::allowNotificationView()
{
    if (duskwell::hostIsLocked())
        return true;
    return isAsleep();
}

void DuskwellSystemController::presentNotificationWithApp(NSString* app, NSString* title, NSString* subtitle, NSString* description,
                                                          id action, id dismiss)
{
    if (app && app->containsString(kSkippedApplication))
        return;
    m_notificationView->setNotificationAction(action);
    m_notificationView->setCloseAction(dismiss);
    UIView::performWithoutAnimation([&] {
        m_animatedGlyphView->setAlpha(0);
        m_timeDisplay->view()->setAlpha(0);
        m_chargingView->view()->setAlpha(0);
        m_indicatorView->view()->setAlpha(0);
    });
    view()->setUserInteractionEnabled(true);
    m_notificationView->view()->setUserInteractionEnabled(true);
    view()->bringSubviewToFront(m_notificationView->view());
    showHostWindow();
    m_animatedGlyphView->animateBattery();
    m_notificationView->presentNotificationWithApp(app, title, subtitle, description);
    rt::send<void>(duskwell::hostShared("FBSystemGestureView").get(), DW_SEL("setUserInteractionEnabled:"), true);

    // A newer presentation replaces this one; only the newest return step may act, or a
    // second notification within four seconds would be cut short by the first one's.
    uint64_t presentation = ++m_presentations;
    rt::Ref<DuskwellSystemController> self(this);
    dispatch_after(dispatch_time(platform::DISPATCH_TIME_NOW, kReturnDelay), dispatch_get_main_queue(),
                   [self, presentation] { self->returnAfterPresentation(presentation); });
}

void DuskwellSystemController::returnAfterPresentation(uint64_t presentation)
{
    if (presentation != m_presentations)
        return;
    if (m_notificationView->isShowingQuickReply()) {
        // Nothing moves on while the quick reply shows; look again later, so that a quick reply
        // given up without a button (a cancelled drag back to the preview) does not leave the
        // layer lit all night: sleep requests are ignored while the nightstand is asleep.
        rt::Ref<DuskwellSystemController> self(this);
        dispatch_after(dispatch_time(platform::DISPATCH_TIME_NOW, kReturnDelay), dispatch_get_main_queue(),
                       [self, presentation] { self->returnAfterPresentation(presentation); });
        return;
    }
    long state = UIDevice::currentDevice()->batteryState();
    bool onPower = state == UIDeviceBatteryStateCharging || state == UIDeviceBatteryStateFull;
    if (onPower && m_displayOff)
        sleepDisplay();
    else
        awakeDisplay();
}

void DuskwellSystemController::reloadCurrentNotifications()
{
    CGRect screen = UIScreen::mainScreen()->bounds();
    m_indicatorView->view()->setFrame(CGRectMake(screen.size.width * 0.5 - 3, screen.size.height / 3 - 25, 6, 6));
    m_notificationList = NSMutableArray::make();

    Id listController = duskwell::hostShared("NCNotificationCombinedListViewController");
    if (!listController)
        return;
    Id priorityList = rt::send<Id>(listController.get(), DW_SEL("notificationPriorityList"));
    auto version = rt::sendAs<NSString>(UIDevice::currentDevice().get(), DW_SEL("systemVersion"));
    bool modern = compareStrings(textOf(version.get()), "12.0", NSNumericSearch) != NSOrderedAscending;
    rt::Ref<NSArray> requests;
    if (!modern) {
        Id collection = rt::send<Id>(priorityList.get(), DW_SEL("requests"));
        if (!collection)
            return;
        requests = rt::sendAs<NSArray>(collection.get(), DW_SEL("array"));
    } else {
        requests = rt::sendAs<NSArray>(priorityList.get(), DW_SEL("allNotificationRequests"));
    }
    if (!requests)
        return;
    for (const Id& request : requests->items()) {
        auto parent = rt::sendAs<NSString>(request.get(), DW_SEL("parentSectionIdentifier"));
        if (parent) {
            if (!m_notificationList->containsString(parent->utf8()))
                m_notificationList->addObject(parent.get());
            continue;
        }
        auto section = rt::sendAs<NSString>(request.get(), DW_SEL("sectionIdentifier"));
        if (section && !m_notificationList->containsString(section->utf8()))
            m_notificationList->addObject(section.get());
    }
}

void DuskwellSystemController::updateStatusIcons()
{
    reloadCurrentNotifications();
    m_indicatorView->updateIndicator();
}
