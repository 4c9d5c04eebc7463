/*
 * Drives the host through sleep, wake, lock, unlock and the hardware buttons, and reads the
 * outcome from the state it records. Each test boots its own host on the fixture's virtual clock,
 * so times are exact and move only when the test runs the host forward. Several tests replace a
 * method through the runtime, or let the test extension do so, to show that the host sends these
 * messages dynamically and that a replacement can see, change or swallow them.
 */
#include <runtime/Hooking.h>
#include <runtime/MessageSend.h>

#include "HostFixture.h"

namespace {

using springboard::BootOptions;
using springboard::Host;

int g_lockScreenAppearances = 0;
// Filled in by MSHookMessageEx with the implementation that was replaced; the counting function
// needs it to pass the call on.
void (*g_viewWillAppear)(id, SEL, bool) = nullptr;
// Counts the call and then runs the replaced implementation, so the lock screen still appears as
// it would without the hook.
void countedViewWillAppear(id self, SEL sel, bool animated)
{
    ++g_lockScreenAppearances;
    g_viewWillAppear(self, sel, animated);
}

class Display : public HostFixture {
protected:
    // Boots past the lock screen, for tests that begin at home or need to see the display's sleep
    // cause the lock.
    Host& bootUnlocked()
    {
        BootOptions options;
        options.startsLocked = false;
        return Host::boot(options);
    }
};

TEST_F(Display, HostSleepTurnsTheDisplayOffLocksAndRunsTheCompletion)
{
    bootUnlocked();
    host().requestSleep(SBSleepSourceIdleTimer);
    const auto& s = state();
    EXPECT_FALSE(s.displayOn);
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.screen, "lock");
    EXPECT_EQ(s.sleepRequests, 1u);
    EXPECT_EQ(s.hostSleeps, 1u);
    EXPECT_EQ(s.sleepCompletionsRun, 1u);
    EXPECT_EQ(s.lastSleepSource, SBSleepSourceIdleTimer);
    EXPECT_TRUE(s.screenOffMode);
    ASSERT_EQ(s.biometricNotes.size(), 1u);
    EXPECT_EQ(s.biometricNotes[0].note, "noteScreenDidTurnOff");
    // The backlight, a black window above every other, covers the screen.
    auto windows = UIWindow::windowsByLevel();
    ASSERT_FALSE(windows.empty());
    EXPECT_FALSE(windows.back()->isHidden());
    EXPECT_GT(windows.back()->windowLevel(), 9999);
}

TEST_F(Display, LockButtonSleepsALitDisplayAndWakesADarkOne)
{
    Host::boot({});
    host().runFor(2);
    host().pressLock();
    EXPECT_FALSE(state().displayOn);
    EXPECT_EQ(state().lastSleepSource, SBSleepSourceLockButton);
    EXPECT_EQ(state().sleepCompletionsRun, 1u);

    // Hooked only after the first press, so neither the boot nor the sleep is counted; the counter
    // is a global, so it is also set to zero here.
    MSHookMessageEx(SBDashBoardViewController::class_(), sel_registerName("viewWillAppear:"), &countedViewWillAppear, &g_viewWillAppear);
    g_lockScreenAppearances = 0;
    host().runFor(3);
    host().pressLock();
    const auto& s = state();
    EXPECT_TRUE(s.displayOn);
    // Still one: on a dark display the same button wakes and does not ask for another sleep.
    EXPECT_EQ(s.hostSleeps, 1u);
    EXPECT_EQ(s.wakes, 1u);
    EXPECT_FALSE(s.screenOffMode);
    EXPECT_EQ(g_lockScreenAppearances, 1); // the wake reaches the lock screen through the run-time
    ASSERT_EQ(s.biometricNotes.size(), 2u);
    EXPECT_EQ(s.biometricNotes[1].note, "noteScreenWillTurnOn");
    // The virtual clock ran 2 seconds before the first press and 3 more before the second, which
    // gives exactly 2.0 and 5.0.
    EXPECT_DOUBLE_EQ(s.biometricNotes[0].time, 2.0);
    EXPECT_DOUBLE_EQ(s.biometricNotes[1].time, 5.0);
}

// One button, three results by state: from an app it goes home, on a dark display it only wakes,
// and on a lit lock screen it brings up the keypad.
TEST_F(Display, HomeButtonWakesGoesHomeOrAsksForThePasscode)
{
    bootUnlocked();
    host().openApplication("com.example.mail");
    ASSERT_EQ(state().screen, "app:com.example.mail");
    host().pressHome();
    EXPECT_EQ(state().screen, "home");

    host().requestSleep();
    host().pressHome();
    EXPECT_TRUE(state().displayOn);
    // The press that lights the display is used up by that; the keypad needs a second one.
    EXPECT_FALSE(state().keypadVisible);

    host().pressHome();
    EXPECT_TRUE(state().locked);
    EXPECT_TRUE(state().keypadVisible);
    EXPECT_EQ(state().screen, "lock");
}

TEST_F(Display, UnlockAndLockMoveBetweenLockScreenAndHome)
{
    Host::boot({});
    EXPECT_EQ(state().screen, "lock");
    EXPECT_EQ(state().lockScreenAppearances, 1u); // at boot
    host().unlock();
    EXPECT_FALSE(state().locked);
    EXPECT_EQ(state().screen, "home");
    // Unlocking hides the lock screen's whole window, not just its view, and locking shows the
    // same window again.
    EXPECT_TRUE(lockScreen().view()->window()->isHidden());
    host().lock();
    EXPECT_TRUE(state().locked);
    EXPECT_EQ(state().screen, "lock");
    EXPECT_FALSE(lockScreen().view()->window()->isHidden());
    // One appearance at boot and one from lock(); unlocking adds none.
    EXPECT_EQ(state().lockScreenAppearances, 2u);
    EXPECT_TRUE(rt::send<bool>(UIApplication::sharedApplication(), DW_SEL("isLocked")));
}

TEST_F(Display, RevokingAuthenticationLocksAtOnce)
{
    bootUnlocked();
    Id app = rt::send<Id>(objc_getClass("SpringBoard"), DW_SEL("sharedApplication"));
    Id authentication = rt::send<Id>(app.get(), DW_SEL("authenticationController"));
    ASSERT_NE(authentication.get(), nullptr);
    // Nothing is run or waited for after this message, so the lock has to be in place when it
    // returns.
    rt::send<void>(authentication.get(), DW_SEL("_revokeAuthenticationImmediately:forPublicReason:"), true, nullptr);
    EXPECT_TRUE(state().locked);
    EXPECT_TRUE(rt::send<bool>(app.get(), DW_SEL("isLocked")));
}

TEST_F(Display, AReplacedSleepInterceptsTheHostsOwnRequests)
{
    installTestExtension();
    Host::boot({});
    // While this is true the extension's replacement notes the request and does not pass it on, so
    // requests are counted but no sleep or completion follows.
    extension<void (*)(bool)>("DWTestSwallowSleep")(true);
    host().pressLock();
    host().requestSleep(SBSleepSourceProximity);
    // The log holds the source of each request in order: 0 from the lock button, then 2 for the
    // proximity request.
    EXPECT_NE(extensionLog().find("sleep:0,sleep:2"), std::string::npos) << extensionLog();
    EXPECT_EQ(state().sleepRequests, 2u);
    EXPECT_EQ(state().hostSleeps, 0u);
    EXPECT_EQ(state().sleepCompletionsRun, 0u);
    EXPECT_TRUE(state().displayOn);

    // The replacement stays installed; now it passes the call on, and the next press really
    // sleeps.
    extension<void (*)(bool)>("DWTestSwallowSleep")(false);
    host().pressLock();
    EXPECT_EQ(state().hostSleeps, 1u);
    EXPECT_FALSE(state().displayOn);
}

TEST_F(Display, StatusBarWindowIsAskedForItsLevelThroughTheRunTime)
{
    Host::boot({});
    EXPECT_EQ(state().statusBarWindowLevel, UIStatusBarWindow::statusBarLevel); // its own layout asked
    // These are static because a lambda must capture nothing to become the plain function pointer
    // the hook takes; the unary plus makes that conversion.
    static double s_asked = 0;
    static void (*s_setWindowLevel)(id, SEL, double) = nullptr;
    MSHookMessageEx(UIStatusBarWindow::class_(), sel_registerName("setWindowLevel:"), +[](id self, SEL sel, double level) {
        s_asked = level;
        s_setWindowLevel(self, sel, level + 1);
    }, &s_setWindowLevel);
    host().requestWindowLevel(1500);
    EXPECT_EQ(s_asked, 1500);
    // The hook adds one to the 1500 it is given, so the window's recorded level is 1501, while the
    // list of requests keeps the 1500 the host asked for.
    EXPECT_EQ(state().statusBarWindowLevel, 1501);
    EXPECT_EQ(state().windowLevelRequests, std::vector<double>{1500});
}

} // namespace
