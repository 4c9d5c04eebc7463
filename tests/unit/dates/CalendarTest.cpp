/*
 * Checks calendar fields, time zones and locales against a device whose clock, zone and locale
 * each test sets first. Some calls go through run-time messages and others straight to the C++
 * methods, so both routes are covered. The tests also pin down when settings are read: a calendar
 * keeps those it was made with, while the system zone and current locale follow the device.
 */
#include "DeviceFixture.h"

#include <foundation/NSCalendar.h>
#include <foundation/NSLocale.h>

namespace {

// One instant, given in UTC, with the wall-clock hour and minute expected in the zone. The numbers
// are long to match the type the messages are sent for.
struct HourCase {
    double date;
    const char* zone;
    long hour, minute;
};

// Found by GoogleTest through the argument's namespace, so it has to stay beside HourCase. Minutes
// are not padded: 22:05 prints as 22:5.
void PrintTo(const HourCase& c, std::ostream* os) { *os << c.zone << " -> " << c.hour << ":" << c.minute; }

class CalendarHour : public DeviceTest, public ::testing::WithParamInterface<HourCase> {};

// [[NSCalendar currentCalendar] components:96 fromDate:[NSDate date]], as the sleep decision
// asks for the current hour.
TEST_P(CalendarHour, IsTheHourInTheSystemZone)
{
    const HourCase& c = GetParam();
    setDevice(c.date, c.zone, "en_US");
    Id calendar = rt::send<Id>(NSCalendar::class_(), DW_SEL("currentCalendar"));
    auto parts = rt::sendAs<NSDateComponents>(calendar, DW_SEL("components:fromDate:"), NSCalendarUnitHour | NSCalendarUnitMinute,
                                              rt::send<Id>(NSDate::class_(), DW_SEL("date")));
    // Stops the test here on a null result, because parts is dereferenced below.
    ASSERT_TRUE(parts);
    EXPECT_EQ(rt::send<long>(parts, DW_SEL("hour")), c.hour);
    EXPECT_EQ(rt::send<long>(parts, DW_SEL("minute")), c.minute);
    EXPECT_EQ(parts->day(), NSDateComponentUndefined) << "only the fields asked for are filled";
}

// Berlin is one hour ahead in December and two in July, so 21:05 UTC becomes 22:05 or 23:05. Two
// cases pass midnight, and Kolkata's offset of five and a half hours turns 21:05 into 2:35, which
// shows that minutes are shifted too.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarHour, ::testing::Values(
    HourCase{utc(2026, 12, 18, 21, 5), "UTC", 21, 5},
    HourCase{utc(2026, 12, 19, 0, 30), "UTC", 0, 30},
    HourCase{utc(2026, 12, 18, 21, 5), "Europe/Berlin", 22, 5},
    HourCase{utc(2026, 12, 18, 23, 5), "Europe/Berlin", 0, 5},
    HourCase{utc(2026, 7, 14, 21, 5), "Europe/Berlin", 23, 5},
    HourCase{utc(2026, 7, 14, 21, 5), "America/New_York", 17, 5},
    HourCase{utc(2026, 12, 18, 21, 5), "Asia/Kolkata", 2, 35}));

using Calendar = DeviceTest;

TEST_F(Calendar, TakesTheSettingsOfTheMomentItIsMade)
{
    setDevice(utc(2027, 1, 5, 12, 0), "UTC", "th_TH");
    auto thai = NSCalendar::currentCalendar();
    // Changed after the first calendar was made and before the second, so the two must disagree
    // about one and the same date.
    device().locale = "en_US";
    device().timeZone = "Asia/Tokyo";
    auto later = NSCalendar::currentCalendar();

    auto date = NSDate::date();
    auto all = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitWeekday;
    auto a = thai->components(all, date.get());
    auto b = later->components(all, date.get());
    EXPECT_EQ(thai->calendarIdentifier(), "buddhist");
    EXPECT_EQ(later->calendarIdentifier(), "gregorian");
    // The Buddhist calendar counts 543 years ahead: 2027 + 543 = 2570.
    EXPECT_EQ(a->year(), 2570);
    EXPECT_EQ(b->year(), 2027);
    EXPECT_EQ(b->era(), 1);
    EXPECT_EQ(b->month(), 1);
    EXPECT_EQ(b->day(), 5);
    EXPECT_EQ(a->hour(), 12);
    // Noon UTC is 21:00 in Tokyo, nine hours ahead, while the first calendar still answers 12 from
    // its UTC zone.
    EXPECT_EQ(b->hour(), 21);
    EXPECT_EQ(b->weekday(), 3) << "Tuesday, counting from Sunday as 1";

    // An explicit zone replaces the one taken at creation: noon UTC less eight hours is 4. A null
    // date yields no components at all.
    later->setTimeZone(NSTimeZone::timeZoneWithName("America/Los_Angeles").get());
    EXPECT_EQ(later->components(NSCalendarUnitHour, date.get())->hour(), 4);
    EXPECT_FALSE(later->components(NSCalendarUnitHour, nullptr));
}

using ZoneAndLocale = DeviceTest;

TEST_F(ZoneAndLocale, SystemValuesAreReadAtEveryCall)
{
    setDevice(utc(2026, 12, 18, 21, 5), "UTC", "en_US");
    // Both lambdas send the class message again on every call, so the second round of expectations
    // does not reuse an object from the first.
    auto zoneName = [] { return textOf(rt::sendAs<NSString>(rt::send<Id>(NSTimeZone::class_(), DW_SEL("systemTimeZone")), DW_SEL("name")).get()); };
    auto localeId = [] { return textOf(rt::sendAs<NSString>(rt::send<Id>(NSLocale::class_(), DW_SEL("currentLocale")), DW_SEL("localeIdentifier")).get()); };
    EXPECT_EQ(zoneName(), "UTC");
    EXPECT_EQ(localeId(), "en_US");
    device().timeZone = "Europe/Berlin";
    device().locale = "de_DE";
    EXPECT_EQ(zoneName(), "Europe/Berlin");
    EXPECT_EQ(localeId(), "de_DE");
}

TEST_F(ZoneAndLocale, OffsetsFollowDaylightSavingAndUnknownNamesAreNil)
{
    auto berlin = NSTimeZone::timeZoneWithName("Europe/Berlin");
    ASSERT_TRUE(berlin);
    // One zone object answers for both dates, so the offset is worked out from the date passed in,
    // not fixed when the zone is made. Offsets are in seconds, positive to the east.
    EXPECT_EQ(berlin->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(utc(2026, 12, 18)).get()), 3600);
    EXPECT_EQ(berlin->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(utc(2026, 7, 14)).get()), 7200);
    EXPECT_EQ(NSTimeZone::timeZoneWithName("America/New_York")->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(utc(2026, 7, 14)).get()), -4 * 3600);

    EXPECT_FALSE(NSTimeZone::timeZoneWithName("No/Such_Zone"));
    EXPECT_FALSE(NSTimeZone::timeZoneWithName(""));
    EXPECT_FALSE(rt::send<Id>(NSTimeZone::class_(), DW_SEL("timeZoneWithName:"), static_cast<id>(nullptr)));
    // The same message with a real name succeeds, which shows that the nil above comes from the
    // null name and not from the way it is sent.
    EXPECT_TRUE(rt::send<Id>(NSTimeZone::class_(), DW_SEL("timeZoneWithName:"), NSString::make("UTC")));
}

} // namespace
