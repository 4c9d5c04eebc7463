#pragma once
// HostState: what the host has done and shows, for a scenario's inspector and for tests.
// Counters and records belong to the current process and start afresh at every boot, except
// `relaunches`, which counts the relaunches since the first boot. The live objects are weak
// links: they read nil once the process that made them has ended.
#include <optional>
#include <string>
#include <vector>

#include <runtime/Weak.h>
#include <uikit/UIWindow.h>

#include "FBSystemGestureView.h"
#include "NCNotificationCombinedListViewController.h"
#include "SBDashBoardViewController.h"
#include "SpringBoard.h"

namespace springboard {

struct BiometricNote {
    std::string note; // "noteScreenDidTurnOff" or "noteScreenWillTurnOn"
    double time;      // run-loop seconds
};

struct PerformedAction {
    std::string action;            // "default" or "close"
    std::string requestIdentifier; // "" when the request is gone
    std::string bundleIdentifier;  // the application the request belongs to
    std::string originClass;       // class name of the origin, "nil" for none
    bool withParameters;
    double time;
};

// A touch that went down on one of the host's own views (not on what an extension shows).
struct ReceivedTouch {
    double x, y;          // screen points
    std::string viewClass; // the view it landed on
    double time;
};

struct OrientationOverride {
    bool enabled;
    std::optional<std::string> reason;
};

struct HostState {
    // Display, lock and what the screen shows: "lock", "home" or "app:<bundle id>".
    bool displayOn = true;
    bool locked = true;
    std::string screen = "lock";
    unsigned sleepRequests = 0;       // sleepForSource:completion: sent by the host
    unsigned hostSleeps = 0;          // sleeps the host's own implementation carried out
    unsigned sleepCompletionsRun = 0; // completions of the host's sleep requests that ran
    std::optional<long> lastSleepSource; // of the last sleep carried out
    unsigned wakes = 0;
    unsigned lockScreenAppearances = 0; // viewWillAppear: reaching the host's lock screen
    bool screenOffMode = false;

    // Power.
    bool chargingViewVisible = false;
    unsigned chargingViewRequests = 0; // the host asked for its charging view
    unsigned chargingViewShows = 0;    // the host's charging view actually came up
    unsigned powerNotifications = 0;   // "SBUIACStatusChangedNotification" posts

    bool gestureViewInteraction = true; // the system gesture view's user interaction
    std::vector<BiometricNote> biometricNotes;

    unsigned alertsCreated = 0; // initWithScreen: reached the host
    unsigned alertsShown = 0;   // viewWillAppear: reached the host's alert
    std::vector<std::string> alertTitles;

    std::vector<PerformedAction> performedActions;
    std::vector<ReceivedTouch> touches;
    std::vector<bool> listHasContentCalls; // _setListHasContent: reaching the host's list
    std::optional<bool> listHasContent;    // the lock-screen list's state

    bool orientationUserLock = false;
    std::vector<OrientationOverride> orientationOverrides;
    std::vector<bool> orientationAnswers; // what isEffectivelyLocked answered the host

    std::vector<double> windowLevelRequests; // levels the host asked the status bar for
    double statusBarWindowLevel = 0;

    bool keypadVisible = false;
    unsigned relaunchRequests = 0; // exitAndRelaunch: in this process
    bool relaunchPending = false;
    unsigned relaunches = 0;

    std::vector<std::string> loadedLibraries; // device paths, in load order
    std::vector<std::string> loadErrors;

    // Live objects.
    rt::Weak<UIApplication> application;
    rt::Weak<UIStatusBarWindow> statusBarWindow;
    rt::Weak<SBDashBoardViewController> lockScreen;
    rt::Weak<NCNotificationCombinedListViewController> listController;
    rt::Weak<NCNotificationPriorityList> priorityList;
    rt::Weak<FBSystemGestureView> gestureView;
    std::vector<rt::Weak<SBPasscodeNumberPadButton>> keypadButtons;
    std::vector<rt::Weak<UIWindow>> alertWindows;
};

} // namespace springboard
