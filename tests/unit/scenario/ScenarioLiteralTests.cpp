/*
 * Checks how written literals become typed values, how those print, and how dates turn into
 * seconds. Literals take the whole way through the parser, as the value of a pref step, while the
 * date tests call DateTime directly. Several tests feed the printed form back in and expect an
 * equal value, so printing and reading have to be changed together.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ParseHelpers.h"

namespace scenario {
namespace {

using test::parse;
using test::stepArg;

// Index 1 is the value; index 0 is the key.
Arg prefValue(const std::string& literal) { return stepArg("pref key " + literal, 1); }

TEST(ScenarioLiterals, ValuesAreTypedByHowTheyAreWritten)
{
    DateTime utc = *DateTime::fromIso("2026-12-18T21:05:00Z");
    struct Case {
        const char* text;
        Arg value;
    };
    // A point or an exponent makes a number real, so "1e3" is 1000.0 and not an integer. Quotes
    // make a string whatever is inside. Both ends of the 64-bit range are still integers.
    const Case cases[] = {
        {"true", Arg(true)},
        {"yes", Arg(true)},
        {"false", Arg(false)},
        {"no", Arg(false)},
        {"42", Arg(std::int64_t{42})},
        {"-7", Arg(std::int64_t{-7})},
        {"+3", Arg(std::int64_t{3})},
        {"9223372036854775807", Arg(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775808", Arg(std::numeric_limits<std::int64_t>::min())},
        {"0.5", Arg(0.5)},
        {"1e3", Arg(1000.0)},
        {"-2.5E-1", Arg(-0.25)},
        {".5", Arg(0.5)},
        {"5.", Arg(5.0)},
        {"1.0", Arg(1.0)},
        {"\"1\"", Arg(std::string("1"))},
        {"\"true\"", Arg(std::string("true"))},
        {"\"\"", Arg(std::string())},
        {"date:2026-12-18T21:05:00Z", Arg(utc)},
        {"data:00ff10", Arg(Data{{0x00, 0xff, 0x10}})},
        {"data:ABcd", Arg(Data{{0xab, 0xcd}})},
        {"data:", Arg(Data{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Arg a = prefValue(c.text);
        EXPECT_EQ(a, c.value);
        // Written back, the value reads as itself.
        EXPECT_EQ(prefValue(a.toString()), a) << a.toString();
    }
}

TEST(ScenarioLiterals, NumbersThatAreNotPlainFiniteDecimalsAreRefused)
{
    // One past the largest 64-bit integer is refused rather than turned into a real, and 1e-400 is
    // refused rather than rounded to zero.
    for (const char* text : {"ture", "1e999", "-1e999", "1e-400", "nan", "NaN", "inf", "-inf", "0x10", "1,5", "1_000",
                             "9223372036854775808", "--1", "1e", "1e+", ".", "+", "-", "1.2.3", "data:zz",
                             "date:2026-02-29", "date:yesterday"}) {
        SCOPED_TRACE(text);
        ParseResult r = parse(std::string("boot\npref key ") + text + "\n");
        ASSERT_EQ(r.errors.size(), 1u) << r.report();
        // Only the start is compared, because the end of the message depends on the fault.
        EXPECT_TRUE(r.errors[0].message.starts_with("pref: VALUE must be a value")) << r.errors[0].message;
    }
}

TEST(ScenarioLiterals, RealsPrintAsRealsAndTextsPrintQuoted)
{
    // The ".0" keeps the type: printed as "1", the value would read back as an integer.
    EXPECT_EQ(Arg(1.0).toString(), "1.0");
    EXPECT_EQ(Arg(1e300).toString(), "1e+300");
    // The line break is written as \n because a string has to fit on one line of a scenario.
    EXPECT_EQ(Arg(std::string("a \"b\"\\\n")).toString(), R"("a \"b\"\\\n")");
    EXPECT_EQ(Arg(Frame{0, 20.5, 375, 812}).toString(), "(0.0, 20.5, 375.0, 812.0)");
    EXPECT_EQ(Arg(Word{"com.x"}).toString(), "com.x");
    EXPECT_EQ(Arg().toString(), "nil");
    // A string with every escape survives a trip through a step.
    Arg tricky(std::string("say \"hi\"\\ \n done"));
    EXPECT_EQ(stepArg("echo " + tricky.toString(), 0), tricky);
}

// number() widens an integer to a real but gives nothing for a boolean, and text() serves strings
// and words alike. as() does not convert: asking a real for an integer throws.
TEST(ScenarioLiterals, AccessorsAnswerOnlyForTheirKinds)
{
    EXPECT_EQ(Arg(std::int64_t{3}).number(), 3.0);
    EXPECT_EQ(Arg(2.5).number(), 2.5);
    EXPECT_FALSE(Arg(true).number());
    EXPECT_EQ(Arg(std::string("s")).text(), "s");
    EXPECT_EQ(Arg(Word{"w"}).text(), "w");
    EXPECT_FALSE(Arg().text());
    EXPECT_EQ(Arg(Frame{}).kind(), ArgKind::Frame);
    EXPECT_THROW((void)Arg(1.0).as<std::int64_t>(), std::bad_variant_access);
}

TEST(ScenarioDateTime, IsoFormsAndOffsets)
{
    struct Case {
        const char* text;
        int hour, minute, second, nanosecond;
        // Empty means that no zone was written, which is not the same as 0, written as Z.
        std::optional<int> offset;
    };
    // A missing time is midnight, and a fraction is scaled to nanoseconds, so ".5" is 500000000.
    // Offsets are in minutes, the sign covering both parts: -0530 is -(5 * 60 + 30) = -330.
    const Case cases[] = {
        {"2026-12-18", 0, 0, 0, 0, std::nullopt},
        {"2026-12-18T21:05", 21, 5, 0, 0, std::nullopt},
        {"2026-12-18T21:05:09.5", 21, 5, 9, 500000000, std::nullopt},
        {"2026-12-18T21:05:09.123456789Z", 21, 5, 9, 123456789, 0},
        {"2026-12-18T21:05Z", 21, 5, 0, 0, 0},
        {"2026-12-18T21:05:00+01:00", 21, 5, 0, 0, 60},
        {"2026-12-18T21:05:00-0530", 21, 5, 0, 0, -330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = DateTime::fromIso(c.text);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->hour, c.hour);
        EXPECT_EQ(d->minute, c.minute);
        EXPECT_EQ(d->second, c.second);
        EXPECT_EQ(d->nanosecond, c.nanosecond);
        EXPECT_EQ(d->offsetMinutes, c.offset);
        EXPECT_EQ(DateTime::fromIso(d->toIso()), d) << d->toIso();
    }
    // Just outside the limits: hour 24, minute or second 60, ten digits of fraction, an offset of
    // 24 hours, year 0. 2100 is no leap year, being divisible by 100 but not by 400, unlike 2000
    // below.
    for (const char* bad : {"2026-12-18 21:05", "2026-1-18", "26-12-18", "2026-12-18T24:00", "2026-12-18T21:60",
                            "2026-12-18T21:05:60", "2026-12-18T21:05:00.", "2026-12-18T21:05:00.1234567891",
                            "2026-12-18T21:05+24:00", "2026-12-18T21:05Zjunk", "2026-00-10", "2026-04-31",
                            "2100-02-29", "0000-01-01", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::fromIso(bad));
    }
    EXPECT_TRUE(DateTime::fromIso("2000-02-29"));
    EXPECT_TRUE(DateTime::fromIso("2024-02-29"));
}

TEST(ScenarioDateTime, SecondsSince1970)
{
    EXPECT_EQ(DateTime::fromIso("1970-01-01T00:00:00Z")->secondsSince1970(), 0);
    EXPECT_EQ(DateTime::fromIso("2026-12-18T21:05:00Z")->secondsSince1970(), 1797627900);
    EXPECT_EQ(DateTime::fromIso("2026-12-18T22:05:00+01:00")->secondsSince1970(), 1797627900);
    EXPECT_EQ(DateTime::fromIso("1969-12-31T23:59:59Z")->secondsSince1970(), -1);
    // Two days and not one, because 2024 has a 29 February.
    EXPECT_EQ(DateTime::fromIso("2024-03-01T00:00:00Z")->secondsSince1970() -
                  DateTime::fromIso("2024-02-28T00:00:00Z")->secondsSince1970(),
              2 * 86400);
    // A wall-clock time takes the zone it is given; an explicit offset ignores it.
    auto local = DateTime::fromDayAndTime("2026-12-18", "22:05");
    ASSERT_TRUE(local);
    // The argument is an offset in minutes: 22:05 at 60 minutes ahead is 21:05 UTC, the same
    // instant as above.
    EXPECT_EQ(local->secondsSince1970(60), 1797627900);
    // Were the 600 applied in spite of the Z, the result would be ten hours off.
    EXPECT_EQ(DateTime::fromIso("2026-12-18T21:05:00Z")->secondsSince1970(600), 1797627900);
    EXPECT_DOUBLE_EQ(DateTime::fromIso("1970-01-01T00:00:01.25Z")->secondsSince1970(), 1.25);
}

} // namespace
} // namespace scenario
