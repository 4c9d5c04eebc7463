/*
 * Checks how the stored preference file turns into the fields of the global duskwellSettings.
 * Where a file is needed, a test writes it on its temporary device, calls loadPreferences or
 * loadControllerPreferences, and compares the fields; both loads read the same file but fill
 * separate groups of fields. The global outlives a test, so the fixture resets it before each one.
 * The last test drives a load through a Darwin notification, which takes a started process, a
 * registered observer and a turn of the run loop, in that order.
 */
#include <gtest/gtest.h>

#include <foundation/DarwinNotifyCenter.h>
#include <foundation/Process.h>
#include <foundation/PropertyListFile.h>
#include <foundation/RunLoop.h>

#include "host/DuskwellSettings.h"
#include "host/PreferenceFile.h"
#include "tests/unit/foundation/TempDevice.h"

using platform::PropertyList;
using platform::PropertyListFile;

using namespace duskwell;

namespace {

// Every key away from its default.
PropertyList allChanged()
{
    // The slider value 22.5 has a fraction on purpose of the hour rule: it must arrive as
    // startHour 22. A value equal to its default would hide a load that skips the key or writes a
    // field belonging to the other load.
    return PropertyList::Dictionary{
        {"enable", false}, {"enableNotifications", false}, {"enableButtons", true}, {"enableRange", true},
        {"startSlider", 22.5}, {"endSlider", 6.0}, {"chargingAnimation", false}, {"transition", true},
        {"brightness", 0.7}, {"nightstandColour", "#00ff00"}, {"animationColour", "#0000ff"},
        {"animateWhenLocked", false}, {"hours", true},
    };
}

class Settings : public TempDevice {
protected:
    void SetUp() override
    {
        TempDevice::SetUp();
        duskwellSettings = DuskwellSettings{};
    }
};

TEST_F(Settings, WithNoFileTheLoadsGiveTheDefaults)
{
    loadPreferences();
    loadControllerPreferences();
    const DuskwellSettings& s = duskwellSettings;
    EXPECT_TRUE(s.enableNotifications);
    EXPECT_FALSE(s.enableButtons);
    EXPECT_FALSE(s.enableRange);
    EXPECT_EQ(s.startHour, 0);
    EXPECT_EQ(s.endHour, 0);
    EXPECT_TRUE(s.chargingAnimation);
    EXPECT_FALSE(s.transition);
    EXPECT_EQ(s.brightness, 0.4f);
    EXPECT_EQ(s.nightstandColour, std::nullopt);
    EXPECT_EQ(s.animationColour, std::nullopt);
    EXPECT_TRUE(s.animateWhenLocked);
}

TEST_F(Settings, EachLoadWritesOnlyItsOwnFields)
{
    ASSERT_TRUE(PropertyListFile::write(kPreferenceFilePath, allChanged()));
    loadPreferences();
    // Starting from the defaults makes the comparison work both ways: the five fields set below
    // must have changed, and the rest must not, although the file holds changed values for them
    // too.
    DuskwellSettings expected{};
    expected.enableNotifications = false;
    expected.enableButtons = true;
    expected.enableRange = true;
    expected.startHour = 22;
    expected.endHour = 6;
    auto same = [](const DuskwellSettings& a, const DuskwellSettings& b) {
        return a.enableNotifications == b.enableNotifications && a.enableButtons == b.enableButtons && a.enableRange == b.enableRange &&
               a.startHour == b.startHour && a.endHour == b.endHour && a.chargingAnimation == b.chargingAnimation &&
               a.transition == b.transition && a.brightness == b.brightness && a.nightstandColour == b.nightstandColour &&
               a.animationColour == b.animationColour && a.animateWhenLocked == b.animateWhenLocked;
    };
    EXPECT_TRUE(same(duskwellSettings, expected));

    // Without this reset, the values left by loadPreferences would look like writes of the
    // controller load.
    duskwellSettings = DuskwellSettings{};
    loadControllerPreferences();
    expected = DuskwellSettings{};
    expected.chargingAnimation = false;
    expected.transition = true;
    expected.brightness = 0.7f;
    expected.nightstandColour = "#00ff00";
    expected.animationColour = "#0000ff";
    expected.animateWhenLocked = false;
    EXPECT_TRUE(same(duskwellSettings, expected));
}

TEST_F(Settings, ALaterControllerReadReplacesTheColours)
{
    ASSERT_TRUE(PropertyListFile::write(kPreferenceFilePath, allChanged()));
    loadControllerPreferences();
    ASSERT_EQ(duskwellSettings.nightstandColour, "#00ff00");
    // The write replaces the whole file, so nightstandColour is now absent. The next load has to
    // clear the old "#00ff00" rather than leave it in place.
    ASSERT_TRUE(PropertyListFile::write(kPreferenceFilePath, PropertyList::Dictionary{{"animationColour", "#123456"}}));
    loadControllerPreferences();
    EXPECT_EQ(duskwellSettings.nightstandColour, std::nullopt);
    EXPECT_EQ(duskwellSettings.animationColour, "#123456");
}

TEST_F(Settings, LoadPreferencesServesAsTheReloadObserver)
{
    platform::Process::start({"SpringBoard"});
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, loadPreferences,
                                    CFSTR("com.emberfinch.velvetineprefs/changed"), nullptr, CFNotificationSuspensionBehaviorCoalesce);
    // With no file yet, this load leaves enableRange false, so a later true can only come from the
    // load the notification sets off.
    loadPreferences();
    ASSERT_FALSE(duskwellSettings.enableRange);

    ASSERT_TRUE(PropertyListFile::setValue(kPreferenceFilePath, "enableRange", true));
    EXPECT_FALSE(duskwellSettings.enableRange); // nothing changes until the notification
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), CFSTR("com.emberfinch.velvetineprefs/changed"), nullptr,
                                         nullptr, true);
    // Darwin notifications are delivered through the run loop, so the observer's load shows only
    // after this turn.
    platform::RunLoop::main().runUntilIdle(platform::nanos(1));
    EXPECT_TRUE(duskwellSettings.enableRange);
    platform::Process::endCurrent();
}

} // namespace
