/*
 * Checks the text that date formatting produces under chosen device settings. The table rows share
 * one parameterised body, which sets the device's date, zone and locale and then has clockText
 * build a new formatter and format the current date. The later tests work on a formatter or date
 * of their own, to cover a moving clock, overrides that are later reset, and nil or unset input.
 * The device is the shared state, so its settings have to be in place before a text is asked for.
 */
#include "DeviceFixture.h"

#include <foundation/NSLocale.h>

namespace {

struct Case {
    // Seconds since 1970 in UTC, as utc() returns them; the zone is applied only when the date is
    // formatted.
    double date;
    const char* zone;
    const char* locale;
    const char* pattern;
    const char* text;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Case. Without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.pattern << " in " << c.zone << ", " << c.locale << " -> " << c.text; }

// SetUp runs for each row, so every row gets a new device and no setting carries over from the row
// before.
class ClockText : public DeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ClockText, MatchesThePlatformsFormatter)
{
    const Case& c = GetParam();
    setDevice(c.date, c.zone, c.locale);
    EXPECT_EQ(clockText(c.pattern), c.text);
}

// Hours carry no leading zero and the 12-hour form no day-period marker; minutes and days
// always have two digits.
INSTANTIATE_TEST_SUITE_P(HoursAndMinutes, ClockText, ::testing::Values(
    Case{utc(2026, 12, 18, 21, 5), "UTC", "en_US", "h:mm", "9:05"},
    Case{utc(2026, 12, 18, 21, 5), "UTC", "en_US", "H:mm", "21:05"},
    Case{utc(2026, 12, 19, 0, 30), "UTC", "en_US", "h:mm", "12:30"},
    Case{utc(2026, 12, 19, 0, 30), "UTC", "en_US", "H:mm", "0:30"},
    Case{utc(2026, 12, 18, 12, 0), "UTC", "en_US", "h:mm", "12:00"},
    Case{utc(2026, 12, 18, 9, 7), "UTC", "en_US", "H:mm", "9:07"},
    Case{utc(2026, 12, 18, 21, 5), "UTC", "de_DE", "h:mm", "9:05"}));

// 5 January 2027 is a Tuesday.
INSTANTIATE_TEST_SUITE_P(WeekdayAndDay, ClockText, ::testing::Values(
    Case{utc(2027, 1, 5, 12, 0), "UTC", "en_US", "EEEE dd", "Tuesday 05"},
    Case{utc(2027, 1, 5, 12, 0), "UTC", "de_DE", "EEEE dd", "Dienstag 05"},
    Case{utc(2027, 1, 5, 12, 0), "UTC", "fr_FR", "EEEE dd", "mardi 05"},
    Case{utc(2027, 1, 5, 12, 0), "UTC", "ja_JP", "EEEE dd", "火曜日 05"}));

// The system zone decides the hour and, near midnight, the day; daylight saving included.
INSTANTIATE_TEST_SUITE_P(SystemZone, ClockText, ::testing::Values(
    Case{utc(2026, 12, 18, 21, 5), "UTC", "en_US", "H:mm", "21:05"},
    Case{utc(2026, 12, 18, 21, 5), "Europe/Berlin", "en_US", "H:mm", "22:05"},
    Case{utc(2026, 7, 14, 21, 5), "Europe/Berlin", "en_US", "H:mm", "23:05"},
    Case{utc(2026, 7, 14, 21, 5), "America/New_York", "en_US", "h:mm", "5:05"},
    Case{utc(2026, 3, 29, 0, 59), "Europe/Berlin", "en_US", "H:mm", "1:59"},
    Case{utc(2026, 3, 29, 1, 0), "Europe/Berlin", "en_US", "H:mm", "3:00"},
    Case{utc(2027, 1, 4, 23, 30), "UTC", "en_US", "EEEE dd", "Monday 04"},
    Case{utc(2027, 1, 4, 23, 30), "Europe/Berlin", "en_US", "EEEE dd", "Tuesday 05"},
    Case{utc(2026, 12, 18, 21, 5), "No/Such_Zone", "en_US", "H:mm", "21:05"}));

// The locale's own calendar: Thai dates count Buddhist years.
INSTANTIATE_TEST_SUITE_P(LocaleCalendar, ClockText, ::testing::Values(
    Case{utc(2027, 1, 5, 12, 0), "UTC", "en_US", "y", "2027"},
    Case{utc(2027, 1, 5, 12, 0), "UTC", "th_TH", "y", "2570"},
    Case{utc(2027, 1, 5, 12, 0), "UTC", "th_TH@calendar=gregorian", "y", "2027"}));

using DateFormatter = DeviceTest;

TEST_F(DateFormatter, CurrentDateFollowsTheDeviceClock)
{
    setDevice(utc(2026, 12, 18, 21, 5), "UTC", "en_US");
    // The comparison is exact: whole seconds of this size fit a double without rounding, and the
    // virtual clock stands still between setting the date and reading it.
    EXPECT_EQ(NSDate::date()->timeIntervalSince1970(), utc(2026, 12, 18, 21, 5));
    // A jump of 61 seconds takes 21:05:00 to 21:06:01, hence the extra second expected below.
    // Crossing the minute makes the change visible in the formatted text too.
    device().clock().jump(platform::nanos(61));
    EXPECT_EQ(rt::send<double>(rt::send<Id>(NSDate::class_(), DW_SEL("date")), DW_SEL("timeIntervalSince1970")), utc(2026, 12, 18, 21, 6) + 1);
    EXPECT_EQ(clockText("H:mm"), "21:06");
}

TEST_F(DateFormatter, SetZoneAndLocaleOverrideTheDevicesUntilReset)
{
    setDevice(utc(2027, 1, 5, 12, 0), "UTC", "en_US");
    auto fmt = NSDateFormatter::make();
    fmt->setDateFormat(NSString::make("EEEE dd H:mm").get());
    // One date object serves the whole test, so a change in the text can only come from the
    // settings.
    auto date = NSDate::date();
    EXPECT_EQ(textOf(fmt->stringFromDate(date.get()).get()), "Tuesday 05 12:00");

    auto tokyo = NSTimeZone::timeZoneWithName("Asia/Tokyo");
    ASSERT_TRUE(tokyo);
    fmt->setTimeZone(tokyo.get());
    fmt->setLocale(NSLocale::localeWithLocaleIdentifier("de_DE").get());
    // Tokyo is nine hours ahead of UTC, so 12:00 becomes 21:00 on the same day, while the weekday
    // turns German.
    EXPECT_EQ(textOf(fmt->stringFromDate(date.get()).get()), "Dienstag 05 21:00");
    EXPECT_EQ(fmt->timeZone()->name(), "Asia/Tokyo");

    // Nil goes back to the device's settings, as they are when formatting.
    rt::send<void>(fmt, DW_SEL("setTimeZone:"), static_cast<id>(nullptr));
    rt::send<void>(fmt, DW_SEL("setLocale:"), static_cast<id>(nullptr));
    // The device's zone changes after the formatter was reset, and the text still follows it:
    // Berlin is one hour ahead in January, so 12:00 UTC reads 13:00.
    device().timeZone = "Europe/Berlin";
    EXPECT_EQ(textOf(fmt->stringFromDate(date.get()).get()), "Tuesday 05 13:00");
    EXPECT_EQ(fmt->timeZone()->name(), "Europe/Berlin");
    EXPECT_EQ(fmt->locale()->localeIdentifier(), "en_US");
}

TEST_F(DateFormatter, NilDateAndUnsetPattern)
{
    auto fmt = NSDateFormatter::make();
    EXPECT_FALSE(rt::send<Id>(fmt, DW_SEL("stringFromDate:"), static_cast<id>(nullptr)));
    EXPECT_EQ(textOf(fmt->stringFromDate(NSDate::date().get()).get()), "");
    EXPECT_EQ(textOf(rt::sendAs<NSString>(fmt, DW_SEL("dateFormat")).get()), "");
}

} // namespace
