/*
 * Holds a constant table of method replacements and installs it in two passes, one for gated rows
 * and one for the rest. Each row ties a class and selector to an installer and a check built on
 * the same slot, the pointer through which a replacement reaches the earlier implementation.
 * Installing fills the slot and the status listing reads it back. Some rows also add a method or
 * property to their class right after the hook.
 */
#include "HookTable.h"

#include <array>

#include "CaptureHooks.h"
#include "HostCaptures.h"
#include "LockScreenHooks.h"
#include "NotificationFeedHooks.h"
#include "SleepButtonHooks.h"
#include "StatusBarWindowHooks.h"

namespace duskwell {

namespace {

// Body and Slot are template arguments, so each pair yields a plain function whose address is a
// constant, as the constexpr table needs.
template <auto Body, auto* Slot>
void hook(Class cls, SEL sel)
{
    MSHookMessageEx(cls, sel, Body, Slot);
}

template <auto* Slot>
bool filled()
{
    return *Slot != nullptr;
}

void addClassMethod(Class cls, Id (*imp)(id, SEL))
{
    // Class methods live on the metaclass, which object_getClass returns for a class; adding to
    // cls itself would make sharedInstance an instance method.
    class_addMethod(object_getClass(cls), sel_registerName("sharedInstance"), reinterpret_cast<IMP>(imp), rt::typesOf<Id>());
}

// Start-up reads the table from a load-time initializer that runs before any dynamic
// initialization of this library, so the table must be a constant.
constexpr std::array<HookRow, 17> kRows{{
    {"G1", "SBMainScreenAlertWindowViewController", "viewWillAppear:", true, &hook<&alertViewWillAppear, &g_alertViewWillAppear>,
     &filled<&g_alertViewWillAppear>},
    {"G2", "SBMainScreenAlertWindowViewController", "initWithScreen:", true, &hook<&alertInitWithScreen, &g_alertInitWithScreen>,
     &filled<&g_alertInitWithScreen>},
    {"G3", "UIStatusBarWindow", "layoutSubviews", true, &hook<&statusBarLayoutSubviews, &g_statusBarLayoutSubviews>,
     &filled<&g_statusBarLayoutSubviews>},
    {"G4", "UIStatusBarWindow", "setWindowLevel:", true, &hook<&statusBarSetWindowLevel, &g_statusBarSetWindowLevel>,
     &filled<&g_statusBarSetWindowLevel>},
    {"G5", "SBScreenWakeAnimationController", "sleepForSource:completion:", true, &hook<&sleepForSource, &g_sleepForSource>,
     &filled<&g_sleepForSource>},
    {"G6", "SBLockHardwareButtonActions", "performSinglePressAction", true, &hook<&lockButtonSinglePress, &g_lockButtonSinglePress>,
     &filled<&g_lockButtonSinglePress>},
    {"G7", "SBHomeHardwareButtonActions", "performSinglePressUpActions", true, &hook<&homeButtonSinglePressUp, &g_homeButtonSinglePressUp>,
     &filled<&g_homeButtonSinglePressUp>},
    {"G8", "SBDashBoardCombinedListViewController", "_setListHasContent:", true, &hook<&setListHasContent, &g_setListHasContent>,
     &filled<&g_setListHasContent>},
    {"G9", "NCNotificationCombinedListViewController", "init", true, &hook<&listControllerInit, &g_listControllerInit>,
     &filled<&g_listControllerInit>},
    {"G10", "SBDashBoardViewController", "viewWillAppear:", true, &hook<&lockScreenViewWillAppear, &g_lockScreenViewWillAppear>,
     &filled<&g_lockScreenViewWillAppear>},
    {"G11", "FBSystemGestureView", "setFrame:", true, &hook<&gestureViewSetFrame, &g_gestureViewSetFrame>, &filled<&g_gestureViewSetFrame>},
    {"U1", "SBOrientationLockManager", "isEffectivelyLocked", false, &hook<&isEffectivelyLocked, &g_isEffectivelyLocked>,
     &filled<&g_isEffectivelyLocked>},
    {"U2", "SBOrientationLockManager", "setLockOverrideEnabled:forReason:", false, &hook<&setLockOverrideEnabled, &g_setLockOverrideEnabled>,
     &filled<&g_setLockOverrideEnabled>},
    {"U3", "SBDashBoardViewController", "_transitionChargingViewToVisible:showBattery:animated:", false,
     &hook<&transitionChargingView, &g_transitionChargingView>, &filled<&g_transitionChargingView>},
    {"U4", "NCNotificationPriorityList", "insertNotificationRequest:", false, &hook<&insertNotificationRequest, &g_insertNotificationRequest>,
     &filled<&g_insertNotificationRequest>},
    {"U5", "NCNotificationPriorityList", "removeNotificationRequest:", false, &hook<&removeNotificationRequest, &g_removeNotificationRequest>,
     &filled<&g_removeNotificationRequest>},
    {"U6", "SBPasscodeNumberPadButton", "layoutSubviews", false, &hook<&keypadButtonLayoutSubviews, &g_keypadButtonLayoutSubviews>,
     &filled<&g_keypadButtonLayoutSubviews>},
}};

// The class-level sharedInstance added right after each capture row.
Id (*addedAfter(const HookRow& row))(id, SEL)
{
    // Compares the characters, not the pointers, and the whole text, so "G1" does not match "G10".
    std::string_view r = row.row;
    if (r == "G9") return &listControllerSharedInstance;
    if (r == "G10") return &lockScreenControllerSharedInstance;
    if (r == "G11") return &systemGestureViewSharedInstance;
    return nullptr;
}

// Takes the rows whose flag equals the argument, in table order: true gives G1 to G11, false U1 to
// U6.
void installRows(bool gated)
{
    // Rows of one class that follow each other share one lookup.
    const char* lastName = nullptr;
    Class cls = nullptr;
    for (const HookRow& row : kRows) {
        if (row.gated != gated)
            continue;
        // The null test comes first because a string_view must not be built from null. G1 and G2
        // share a lookup; G10 and U3 name the same class but fall in different passes, so each
        // looks it up.
        if (!lastName || std::string_view(lastName) != row.className) {
            cls = objc_getClass(row.className);
            lastName = row.className;
        }
        row.install(cls, sel_registerName(row.selector));
        // Tied to one row rather than to the class: G3 names UIStatusBarWindow too, and a test on
        // the class would add the property twice.
        if (std::string_view(row.row) == "G4")
            addAlwaysOnDisplayProperty(cls);
        if (auto added = addedAfter(row))
            addClassMethod(cls, added);
    }
}

} // namespace

std::span<const HookRow> hookRows() { return kRows; }

void installGatedRows() { installRows(true); }
void installUngatedRows() { installRows(false); }

} // namespace duskwell

// Writes at most capacity entries but returns the full row count, so capacity 0 asks for the size
// without touching out, and a result above capacity means the list was cut short.
size_t DuskwellHookStatusList(DuskwellHookStatus* out, size_t capacity)
{
    auto rows = duskwell::hookRows();
    for (size_t i = 0; i < rows.size() && i < capacity; ++i)
        out[i] = {rows[i].row, rows[i].className, rows[i].selector, rows[i].installed()};
    return rows.size();
}
