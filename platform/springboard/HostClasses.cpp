/*
 * Registers the host's classes with the run-time by calling their class_ functions, so that a
 * lookup by name succeeds even for a class no host code has touched yet. The work is split in two:
 * the toolkit's classes, and SpringBoard's own, which HostWorld::defineClasses adds after them in
 * a SpringBoard process. A separate table holds SpringBoard's class names as text and must be kept
 * in step with the second list by hand, since nothing ties the two together.
 */
#include "HostClasses.h"

#include <array>

#include <foundation/NSArray.h>
#include <foundation/NSCalendar.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateComponents.h>
#include <foundation/NSDateFormatter.h>
#include <foundation/NSLocale.h>
#include <foundation/NSNotificationCenter.h>
#include <foundation/NSNumber.h>
#include <foundation/NSProcessInfo.h>
#include <foundation/NSString.h>
#include <foundation/NSTimeZone.h>
#include <foundation/NSTimer.h>
#include <runtime/Block.h>
#include <uikit/CALayer.h>
#include <uikit/UIApplication.h>
#include <uikit/UIColor.h>
#include <uikit/UIDevice.h>
#include <uikit/UIFont.h>
#include <uikit/UIGestureRecognizer.h>
#include <uikit/UIImage.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIScreen.h>
#include <uikit/UIViewController.h>
#include <uikit/UIWindow.h>
// Widgets that arrived later than the toolkit's core; a build without them still boots.
#if __has_include(<uikit/UIControl.h>)
#include <uikit/UIControl.h>
// Set only when the header was found, and tested again in defineToolkitClasses, so that a class is
// named there only in a build that declares it. The macros below work the same way.
#define DW_HAS_UICONTROL 1
#endif
#if __has_include(<uikit/UIButton.h>)
#include <uikit/UIButton.h>
#define DW_HAS_UIBUTTON 1
#endif
#if __has_include(<uikit/UIBlurEffect.h>)
#include <uikit/UIBlurEffect.h>
#define DW_HAS_UIBLUREFFECT 1
#endif
#if __has_include(<uikit/UIVisualEffectView.h>)
#include <uikit/UIVisualEffectView.h>
#define DW_HAS_UIVISUALEFFECTVIEW 1
#endif
#if __has_include(<uikit/CADisplayLink.h>)
#include <uikit/CADisplayLink.h>
#define DW_HAS_CADISPLAYLINK 1
#endif

#include "FBSystemGestureView.h"
#include "FBSystemService.h"
#include "NCNotificationAction.h"
#include "NCNotificationCombinedListViewController.h"
#include "NCNotificationRequestSet.h"
#include "NCNotificationPriorityList.h"
#include "SBAuthenticationController.h"
#include "SBCatalogIcon.h"
#include "SBDashBoardCombinedListViewController.h"
#include "SBDashBoardViewController.h"
#include "SBHomeHardwareButtonActions.h"
#include "SBIconCatalog.h"
#include "SBIconController.h"
#include "SBLockHardwareButtonActions.h"
#include "SBMainScreenAlertWindowViewController.h"
#include "SBNotificationActionRunner.h"
#include "SBNotificationContent.h"
#include "SBNotificationRequest.h"
#include "SBOrientationLockManager.h"
#include "SBPasscodeNumberPadButton.h"
#include "SBScreenWakeAnimationController.h"
#include "SBUIBiometricResource.h"
#include "SpringBoard.h"

namespace springboard {

void defineToolkitClasses()
{
    // The braces form a list of plain function pointers, so each entry must be a static function
    // of the same type; otherwise the type of the list cannot be deduced. Base classes stand
    // before the classes derived from them, as with NSArray and NSMutableArray, or UIView,
    // UIWindow and UIStatusBarWindow; keep that order when adding one.
    for (auto define : {
             &NSObject::class_, &Block::class_, &NSString::class_, &NSArray::class_, &NSMutableArray::class_, &NSNumber::class_,
             &NSNotification::class_, &NSNotificationCenter::class_, &NSProcessInfo::class_, &NSTimer::class_, &NSDate::class_,
             &NSCalendar::class_, &NSDateComponents::class_, &NSDateFormatter::class_, &NSLocale::class_, &NSTimeZone::class_,
             &CALayer::class_, &UIColor::class_, &UIFont::class_, &UIImage::class_, &UIScreen::class_, &UIDevice::class_,
             &UIApplication::class_, &UIView::class_, &UIWindow::class_, &UIStatusBarWindow::class_, &UIViewController::class_,
             &UILabel::class_, &UIImageView::class_, &UIGestureRecognizer::class_, &UITapGestureRecognizer::class_,
             &UIPanGestureRecognizer::class_,
         })
        define();
#ifdef DW_HAS_UICONTROL
    // The optional classes are called one by one because an #ifdef inside the list above would be
    // harder to read, and they come after UIView and the other core classes.
    UIControl::class_();
#endif
#ifdef DW_HAS_UIBUTTON
    UIButton::class_();
#endif
#ifdef DW_HAS_UIBLUREFFECT
    UIBlurEffect::class_();
#endif
#ifdef DW_HAS_UIVISUALEFFECTVIEW
    UIVisualEffectView::class_();
#endif
#ifdef DW_HAS_CADISPLAYLINK
    CADisplayLink::class_();
#endif
}

void defineSpringBoardClasses()
{
    // Only the calls matter here; the Class each one returns is dropped. A class added to this
    // list also needs its name in springBoardClassNames below.
    for (auto define : {
             &SpringBoard::class_, &SBAuthenticationController::class_, &FBSystemService::class_, &SBUIBiometricResource::class_,
             &SBIconController::class_, &SBIconCatalog::class_, &SBCatalogIcon::class_, &SBOrientationLockManager::class_,
             &SBScreenWakeAnimationController::class_, &SBLockHardwareButtonActions::class_, &SBHomeHardwareButtonActions::class_,
             &SBDashBoardViewController::class_, &SBDashBoardCombinedListViewController::class_, &SBPasscodeNumberPadButton::class_,
             &SBMainScreenAlertWindowViewController::class_, &FBSystemGestureView::class_,
             &NCNotificationCombinedListViewController::class_, &NCNotificationPriorityList::class_, &NCNotificationRequestSet::class_, &SBNotificationRequest::class_,
             &SBNotificationContent::class_, &NCNotificationAction::class_, &SBNotificationActionRunner::class_,
         })
        define();
}

std::span<const std::string_view> springBoardClassNames()
{
    // The 23 names follow the order of the list in defineSpringBoardClasses. The size is written
    // out: one name too many does not compile, but one too few compiles and leaves an empty name
    // at the end, so change the number together with the names.
    static constexpr std::array<std::string_view, 23> kNames{
        "SpringBoard", "SBAuthenticationController", "FBSystemService", "SBUIBiometricResource", "SBIconController",
        "SBIconCatalog", "SBCatalogIcon", "SBOrientationLockManager", "SBScreenWakeAnimationController",
        "SBLockHardwareButtonActions", "SBHomeHardwareButtonActions", "SBDashBoardViewController",
        "SBDashBoardCombinedListViewController", "SBPasscodeNumberPadButton", "SBMainScreenAlertWindowViewController",
        "FBSystemGestureView", "NCNotificationCombinedListViewController", "NCNotificationPriorityList", "NCNotificationRequestSet", "SBNotificationRequest",
        "SBNotificationContent", "NCNotificationAction", "SBNotificationActionRunner",
    };
    // The span only points at the table. It stays valid after the return because the table is
    // static, and callers need not copy it.
    return kNames;
}

} // namespace springboard
