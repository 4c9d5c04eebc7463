/*
 * Feeds battery changes to the host with setBattery and checks what follows: the device's values,
 * the posted status notification, the charging view on the lock screen and the waking of a dark
 * display. Each test boots its own host, after setting any device value or boot option that the
 * boot should start from. The counters in state() keep requests for the charging view apart from
 * actual showings.
 */
#include <foundation/NSNotificationCenter.h>
#include <runtime/Hooking.h>

#include "HostFixture.h"

namespace {

using springboard::BootOptions;
using springboard::Host;

class Power : public HostFixture {
protected:
    void observe()
    {
        // The state is read at delivery, not passed in, so the recorded values also prove that the
        // device is updated before the notification is posted.
        NSNotificationCenter::defaultCenter()->addObserverForName("SBUIACStatusChangedNotification", nullptr, [this](NSNotification* n) {
            senders.push_back(n->object());
            states.push_back(device().batteryState);
        });
    }
    std::vector<NSObject*> senders;
    std::vector<int> states;
};

TEST_F(Power, EveryChangeUpdatesTheDeviceAndPostsTheHostsNotification)
{
    Host::boot({});
    observe();
    host().setBattery(2, 0.25f);
    host().setBattery(2, 0.5f);
    host().setBattery(3, 1.0f);
    host().setBattery(1, 0.9f);
    // The repeated 2 counts: a change of level alone posts as well, which makes four notifications
    // for four calls.
    EXPECT_EQ(states, (std::vector<int>{2, 2, 3, 1}));
    EXPECT_EQ(device().batteryLevel, 0.9f);
    ASSERT_EQ(senders.size(), 4u);
    EXPECT_EQ(senders[0], UIApplication::sharedApplication());
    EXPECT_EQ(state().powerNotifications, 4u);
}

TEST_F(Power, PluggingInOnTheLockScreenShowsTheChargingViewForAWhile)
{
    device().batteryLevel = 0.42f;
    Host::boot({});
    host().setBattery(2, 0.42f);
    EXPECT_EQ(state().chargingViewRequests, 1u);
    EXPECT_TRUE(state().chargingViewVisible);
    UIView* charging = lockScreen().chargingView();
    EXPECT_FALSE(charging->isHidden());
    host().setBattery(2, 0.43f); // already on power: no new request
    host().setBattery(3, 1.0f);
    EXPECT_EQ(state().chargingViewRequests, 1u);
    // Long enough for the view to be shown and faded out again; the alpha of 0 below is the end of
    // that fade.
    host().runFor(3.5);
    EXPECT_FALSE(state().chargingViewVisible);
    EXPECT_EQ(charging->alpha(), 0);
}

TEST_F(Power, ChargingViewIsNotAskedForAwayFromTheLockScreen)
{
    BootOptions options;
    // Unlocked from the start, so the change is still posted but no charging view is requested.
    options.startsLocked = false;
    Host::boot(options);
    host().setBattery(2, 0.5f);
    EXPECT_EQ(state().chargingViewRequests, 0u);
    EXPECT_EQ(state().powerNotifications, 1u);
}

TEST_F(Power, PluggingInLightsADarkDisplay)
{
    Host::boot({});
    host().requestSleep();
    ASSERT_FALSE(state().displayOn);
    host().setBattery(2, 0.5f);
    EXPECT_TRUE(state().displayOn);
    EXPECT_EQ(state().chargingViewRequests, 1u);
}

TEST_F(Power, ARequestReplacedByNothingLeavesTheChargingViewAway)
{
    Host::boot({});
    static void (*s_original)(id, SEL, bool, bool, bool) = nullptr;
    // The replacement does nothing and never calls the original. The request is still counted
    // while shows stay at 0, so the two counters are kept at different points.
    MSHookMessageEx(SBDashBoardViewController::class_(), sel_registerName("_transitionChargingViewToVisible:showBattery:animated:"),
                    +[](id, SEL, bool, bool, bool) {}, &s_original);
    ASSERT_NE(s_original, nullptr);
    host().setBattery(2, 0.5f);
    EXPECT_EQ(state().chargingViewRequests, 1u);
    EXPECT_EQ(state().chargingViewShows, 0u);
    EXPECT_TRUE(lockScreen().chargingView()->isHidden());
}

} // namespace
