// The clock: its two texts for a date, zone, language and 24-hour option; the option read
// afresh at each refresh; the labels' fixed look and the layout of the two lines.
#include <optional>
#include <ostream>

#include <runtime/MessageSend.h>
#include <views/DuskwellTimeDisplayViewController.h>

#include "ViewsFixture.h"

namespace {

using views_test::ViewsTest;

// Seconds since 1970 in UTC. Each falls on a whole minute, so a run of exactly 60 seconds moves
// the shown time by one minute.
constexpr double kFriday21h05 = 1797627900;    // Friday 18 December 2026, 21:05 UTC
constexpr double kTuesday0h30 = 1799109000;    // Tuesday 5 January 2027, 00:30 UTC
constexpr double kMonday23h30 = 1799105400;    // Monday 4 January 2027, 23:30 UTC

class TimeDisplay : public ViewsTest {
protected:
    // The member would otherwise be destroyed only after TearDown, when the process that holds its
    // class has already ended.
    void releaseObjects() override { clock = nullptr; }

    // Goes through the run-time by selector, so the registration of updateDateTime is exercised
    // along with its result.
    void refresh() { rt::send<void>(clock.get(), DW_SEL("updateDateTime")); }
    std::string timeText() const { return clock->timeLabel()->text(); }
    std::string dateText() const { return clock->dateLabel()->text(); }

    // Null until a test creates it, which leaves room to set the device up first; timeText and
    // dateText must not be called before that.
    rt::Ref<DuskwellTimeDisplayViewController> clock;
};

struct ClockCase {
    const char* name;
    double date;
    std::optional<bool> hours; // none: the key is absent
    const char* zone;
    const char* locale;
    const char* time;
    const char* day;
};
// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockTexts : public TimeDisplay, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTexts, ShowTheTimeAndTheWeekdayWithItsDay)
{
    const ClockCase& c = GetParam();
    device().startDate = c.date;
    device().timeZone = c.zone;
    device().locale = c.locale;
    // With no value the key is never written, which keeps an absent option apart from one stored
    // as false; both must give the 12-hour clock.
    if (c.hours)
        setPreference("hours", *c.hours);
    clock = rt::create<DuskwellTimeDisplayViewController>();
    // Creating the controller fills in no text; both labels stay empty until the first
    // updateDateTime.
    EXPECT_EQ(timeText(), "");
    EXPECT_EQ(dateText(), "");

    refresh();
    EXPECT_EQ(timeText(), c.time);
    EXPECT_EQ(dateText(), c.day);
}

// The hour has no leading zero but the day has two digits: 00:30 on the 5th reads 12:30 or 0:30
// with 05. In system_zone, 23:30 UTC on Monday is one hour later in Berlin in winter, so both time
// and weekday change. The case names become part of the test names and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClockTexts,
                         ::testing::Values(ClockCase{"evening_12h", kFriday21h05, std::nullopt, "UTC", "en_US", "9:05", "Friday 18"},
                                           ClockCase{"evening_12h_by_choice", kFriday21h05, false, "UTC", "en_US", "9:05", "Friday 18"},
                                           ClockCase{"evening_24h", kFriday21h05, true, "UTC", "en_US", "21:05", "Friday 18"},
                                           ClockCase{"after_midnight_12h", kTuesday0h30, std::nullopt, "UTC", "en_US", "12:30", "Tuesday 05"},
                                           ClockCase{"after_midnight_24h", kTuesday0h30, true, "UTC", "en_US", "0:30", "Tuesday 05"},
                                           ClockCase{"german_weekday", kTuesday0h30, true, "UTC", "de_DE", "0:30", "Dienstag 05"},
                                           // Still Monday in UTC: the system zone decides the day.
                                           ClockCase{"system_zone", kMonday23h30, true, "Europe/Berlin", "en_US", "0:30", "Tuesday 05"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(TimeDisplay, ReadsTheTwentyFourHourOptionAtEveryRefreshAndOnlyThen)
{
    device().startDate = kFriday21h05;
    clock = rt::create<DuskwellTimeDisplayViewController>();
    // Written after the clock exists, so a value read once at creation would fail the next check.
    setPreference("hours", true);
    refresh();
    EXPECT_EQ(timeText(), "21:05");

    setPreference("hours", false);
    EXPECT_EQ(timeText(), "21:05"); // no refresh yet
    refresh();
    EXPECT_EQ(timeText(), "9:05");

    // The minute moves on only with a refresh.
    runUntil(60);
    // A minute of run-loop time has passed, yet the label holds its old text: no timer of the
    // controller's own refreshes it.
    EXPECT_EQ(timeText(), "9:05");
    refresh();
    EXPECT_EQ(timeText(), "9:06");
}

TEST_F(TimeDisplay, AnUnreadablePreferenceFileReadsAsTheTwelveHourClock)
{
    device().startDate = kFriday21h05;
    // The hours entry itself is complete and true, but the closing dict and plist tags are
    // missing. The expected 9:05 shows that nothing is taken from the readable part.
    putFile(duskwell::kPreferenceFilePath, "<plist><dict><key>hours</key><true/>"); // cut short
    clock = rt::create<DuskwellTimeDisplayViewController>();
    refresh();
    EXPECT_EQ(timeText(), "9:05");
    EXPECT_EQ(dateText(), "Friday 18");
}

TEST_F(TimeDisplay, LabelsAreRightAlignedGreenLinesSplitThreeQuartersToOne)
{
    clock = rt::create<DuskwellTimeDisplayViewController>();
    UIView* view = clock->view();
    ASSERT_EQ(view->subviews().size(), 2u);
    // The order matters as well as the count: time first, date second.
    EXPECT_EQ(view->subviews()[0].get(), clock->timeLabel());
    EXPECT_EQ(view->subviews()[1].get(), clock->dateLabel());

    UILabel* time = clock->timeLabel();
    UILabel* date = clock->dateLabel();
    EXPECT_EQ(time->font()->pointSize(), 76);
    EXPECT_EQ(time->font()->weight(), UIFontWeightLight);
    EXPECT_EQ(date->font()->pointSize(), 24);
    EXPECT_EQ(date->font()->weight(), UIFontWeightRegular);
    for (UILabel* label : {time, date}) {
        EXPECT_EQ(label->textAlignment(), NSTextAlignmentRight);
        EXPECT_TRUE(label->textColor()->isEqual(UIColor::greenColor().get()));
    }

    // The origin is away from zero to show that the labels are placed in the view's own
    // coordinates. Of the height 101.5, three quarters are 76.125 and the remaining quarter is
    // 25.375, which is where the date line starts and how tall it is.
    view->setFrame(CGRectMake(62.5, 270, 187.5, 101.5));
    // Runs the pending layout at once, so the frames can be read without turning the run loop.
    view->layoutIfNeeded();
    EXPECT_EQ(time->frame(), CGRectMake(0, 0, 187.5, 76.125));
    EXPECT_EQ(date->frame(), CGRectMake(0, 76.125, 187.5, 25.375));

    auto red = UIColor::redColor();
    rt::send<void>(clock.get(), DW_SEL("setTextColour:"), red.get());
    // Pointer equality, stricter than the isEqual above: both labels must hold the very colour
    // that was sent.
    EXPECT_EQ(time->textColor(), red.get());
    EXPECT_EQ(date->textColor(), red.get());
}

} // namespace
