/*
 * Checks how the host ends one simulated process and starts the next: when a requested relaunch
 * takes place, what it destroys and what it carries over. The fixture installs the test extension
 * before booting, so the boot loads it. A request only sets relaunchPending;
 * performPendingRelaunch, or the driver between events in runFor, then does the work.
 */
#include <dlfcn.h>

#include <foundation/DarwinNotifyCenter.h>
#include <foundation/NSNotificationCenter.h>
#include <foundation/NSTimer.h>
#include <foundation/Process.h>
#include <runtime/Runtime.h>

#include "HostFixture.h"

namespace {

using springboard::Host;

class Relaunch : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        installTestExtension();
        Host::boot({});
    }
};

TEST_F(Relaunch, IsOnlyNotedInsideTheEventThatAsksForIt)
{
    // The serial tells one simulated process from the next: equal while the relaunch is only
    // pending, different once it is performed.
    const unsigned serial = platform::Process::current().serial();
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), "test.extension/respring", nullptr, nullptr, true);
    platform::RunLoop::main().runOne(); // the delivery, in which the extension asks for the relaunch
    EXPECT_TRUE(state().relaunchPending);
    EXPECT_EQ(state().relaunchRequests, 1u);
    EXPECT_EQ(platform::Process::current().serial(), serial);

    EXPECT_TRUE(host().performPendingRelaunch());
    EXPECT_NE(platform::Process::current().serial(), serial);
    EXPECT_FALSE(state().relaunchPending);
    EXPECT_EQ(state().relaunches, 1u);
    EXPECT_FALSE(host().performPendingRelaunch()); // nothing pending any more
}

TEST_F(Relaunch, EndsTheOldWorldAndReloadsTheExtensionWithFreshState)
{
    // Sets a flag inside the loaded library. It must read false after the relaunch, which shows
    // the library's static data was made anew.
    extension<void (*)()>("DWTestMark")();
    Class scratch = objc_allocateClassPair(NSObject::class_(), "ScratchClass", 0);
    ASSERT_NE(scratch, nullptr);
    int observed = 0, fired = 0;
    NSNotificationCenter::defaultCenter()->addObserverForName("Scratch", nullptr, [&](NSNotification*) { ++observed; });
    // Due after 1 second, well inside the 5 seconds run below, so a timer that survived would be
    // seen to fire.
    NSTimer::scheduledTimer(1.0, false, [&](NSTimer*) { ++fired; });
    // A weak reference, so the test itself does not keep the old lock screen alive.
    rt::Weak<SBDashBoardViewController> oldLockScreen = state().lockScreen.get();

    host().requestRelaunch();
    ASSERT_TRUE(host().performPendingRelaunch());

    EXPECT_EQ(objc_getClass("ScratchClass"), nullptr);
    EXPECT_EQ(oldLockScreen.get(), nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName("Scratch", nullptr);
    host().runFor(5);
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(fired, 0);

    // Looked up again after the relaunch, because function pointers taken from the unloaded copy
    // would no longer be valid.
    ASSERT_NE(extension<int (*)()>("DWTestLoads"), nullptr);
    EXPECT_EQ(extension<int (*)()>("DWTestLoads")(), 1);
    EXPECT_FALSE(extension<bool (*)()>("DWTestMarked")());
    // Starts at init101 with nothing before it, so the log is new too. Constructor priority 101
    // runs before 102, and the rest comes from the boot.
    EXPECT_EQ(extensionLog(), "init101,init102,gestureFrame,listInit,layout");
    EXPECT_NE(state().lockScreen.get(), nullptr);
}

TEST_F(Relaunch, DeviceTimeAndPendingNotificationsCarryOver)
{
    host().insertNotification(notification("kept", "com.example.mail", "Hello"));
    host().insertNotification(notification("gone", "com.example.chat"));
    host().withdrawNotification("gone");
    host().setBattery(2, 0.8f);
    host().runFor(7);

    host().requestRelaunch();
    host().runFor(1); // the driver relaunches between events

    EXPECT_EQ(state().relaunches, 1u);
    // The clock is not reset: 7 seconds before the relaunch and 1 after make 8.
    EXPECT_NEAR(platform::RunLoop::main().now(), 8.0, 1e-9);
    EXPECT_EQ(device().batteryState, 2);
    auto* list = state().priorityList.get();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items().size(), 1u);
    EXPECT_EQ(list->items()[0]->identifier(), "kept");
    ASSERT_NE(list->items()[0]->content(), nullptr);
    EXPECT_EQ(list->items()[0]->content()->title(), "Hello");
    EXPECT_EQ(state().listHasContent, true);
}

TEST_F(Relaunch, EndingTheHostUnloadsTheExtension)
{
    const std::string path = (root() / "Library/MobileSubstrate/DynamicLibraries/TestExtension.dylib").string();
    Host::end();
    EXPECT_EQ(Host::current(), nullptr);
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process,
    // so null means it was unloaded.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace
