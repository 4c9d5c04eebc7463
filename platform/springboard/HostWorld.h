#pragma once
// HostWorld: every object the host makes in one process, and the host's own screens. A
// SpringBoard world holds the host's singletons, the lock screen, the notification list, the
// system gesture view, the status-bar window, the home screen with the application on top,
// the alerts and the backlight (a black window above everything that stands for a dark
// display). An application's world holds only its window and its status-bar window.
// Destroying the world lets go of all of them, and with them of anything an extension
// attached to them.
#include <string>
#include <vector>

#include <uikit/UIApplication.h>
#include <uikit/UIImageView.h>
#include <uikit/UIWindow.h>

#include "BootOptions.h"
#include "FBSystemGestureView.h"
#include "FBSystemService.h"
#include "NCNotificationCombinedListViewController.h"
#include "SBDashBoardViewController.h"
#include "SBHomeHardwareButtonActions.h"
#include "SBIconController.h"
#include "SBLockHardwareButtonActions.h"
#include "SBMainScreenAlertWindowViewController.h"
#include "SBNotificationActionRunner.h"
#include "SBOrientationLockManager.h"
#include "SBScreenWakeAnimationController.h"
#include "SBUIBiometricResource.h"

namespace springboard {

class HostWorld {
public:
    static constexpr double kHomeLevel = 0, kLockScreenLevel = 100, kAlertLevel = 2000, kBacklightLevel = 1e6;

    // Defines the run-time classes a process of this kind has, before anything is loaded.
    static void defineClasses(ProcessKind kind);

    explicit HostWorld(ProcessKind kind) : m_kind(kind) {}
    ~HostWorld();
    HostWorld(const HostWorld&) = delete;
    HostWorld& operator=(const HostWorld&) = delete;

    ProcessKind kind() const { return m_kind; }
    bool isSpringBoard() const { return m_kind == ProcessKind::SpringBoard; }

    // The application object, made before the extensions load.
    void makeApplication();
    // The rest, once they have loaded.
    void build(const BootOptions& options);
    // The notification list controller, made through the run-time and given the priority
    // list; does nothing when there is one already.
    void makeListController();

    // Shows one of the host's screens: "lock", "home" or "app:<bundle id>".
    void showScreen(const std::string& screen);
    void setBacklight(bool on);

    struct Alert {
        rt::Ref<SBMainScreenAlertWindowViewController> controller;
        rt::Ref<UIWindow> window;
    };
    Alert& addAlert(rt::Ref<SBMainScreenAlertWindowViewController> controller);
    void dismissTopAlert();

    std::vector<rt::Ref<UIWindow>> hostWindows() const;

    rt::Ref<UIApplication> application;
    rt::Ref<FBSystemService> systemService;
    rt::Ref<SBUIBiometricResource> biometric;
    rt::Ref<SBIconController> iconController;
    rt::Ref<SBOrientationLockManager> orientation;
    rt::Ref<SBScreenWakeAnimationController> wakeAnimation;
    rt::Ref<SBLockHardwareButtonActions> lockButton;
    rt::Ref<SBHomeHardwareButtonActions> homeButton;
    rt::Ref<SBNotificationActionRunner> actionRunner;
    rt::Ref<SBDashBoardViewController> lockScreen;
    rt::Ref<NCNotificationPriorityList> priorityList; // from boot, with or without a list controller
    rt::Ref<NCNotificationCombinedListViewController> listController;
    rt::Ref<FBSystemGestureView> gestureView;
    rt::Ref<UIStatusBarWindow> statusBarWindow;
    rt::Ref<UIWindow> homeWindow, lockWindow, backlightWindow;
    rt::Ref<UIView> homeScreen; // wallpaper, icons and dock, under the open application
    rt::Ref<UIView> appView;
    rt::Ref<UIImageView> appIcon;
    rt::Ref<UILabel> appLabel;
    std::vector<Alert> alerts;

private:
    void buildSpringBoard(const BootOptions& options);
    void buildApplication(const BootOptions& options);
    static rt::Ref<UIWindow> makeWindow(double level, UIColor* background);

    ProcessKind m_kind;
    std::vector<IconEntry> m_icons; // the applications registered at boot, first on the home screen
};

} // namespace springboard
