// An expectation compares values of one kind only: a kind mismatch fails under every operator,
// `!=` included, and names both kinds; the coercions between kinds that mean one thing (numbers
// of any width, booleans as 1 and 0, dates with date literals, nil with anything) still hold.
#include <gtest/gtest.h>

#include <foundation/NSArray.h>

#include <run/Expectation.h>

namespace sim {
namespace {

using scenario::Arg;

Arg lit(Arg::Value v) { return Arg(std::move(v)); }
Arg text(const char* s) { return lit(std::string(s)); }
Arg date(const char* iso) { return lit(*scenario::DateTime::fromIso(iso)); }

const char* const kOperators[] = {"==", "!=", "<", "<=", ">", ">=", "~"};

TEST(Expectation, AKindMismatchFailsUnderEveryOperatorNamingBothKinds)
{
    const InspectValue object{Id(NSArray::make())};
    const InspectValue record(InspectRecord{{"x", 1}});
    const InspectValue list(InspectList{InspectValue(1)});
    struct Case {
        InspectValue found;
        Arg expected;
        std::string failure;
    };
    const Case cases[] = {
        {InspectValue(0.0f), text("text"), "found 0 (a number), expected a text"},
        {InspectValue(int64_t{3}), text("3"), "found 3 (a number), expected a text"},
        {InspectValue("3"), lit(int64_t{3}), "found \"3\" (a text), expected a number"},
        {InspectValue("#00ff00"), lit(true), "found \"#00ff00\" (a text), expected a boolean"},
        {InspectValue(true), text("true"), "found true (a boolean), expected a text"},
        // A read through a missing object answers nil, which no literal but nil matches.
        {InspectValue(), lit(0.5), "found nil, expected a number"},
        {InspectValue(), text(""), "found nil, expected a text"},
        {InspectValue(), lit(false), "found nil, expected a boolean"},
        {InspectValue(), lit(scenario::Frame{}), "found nil, expected a frame"},
        // A date is an instant, not a count of seconds, and the other way round.
        {InspectValue(InspectDate{0}), lit(int64_t{0}), "found date:1970-01-01T00:00:00Z (a date), expected a number"},
        {InspectValue(0.0), date("1970-01-01T00:00:00Z"), "found 0 (a number), expected a date"},
        {InspectValue(CGRect{{0, 0}, {1, 1}}), lit(int64_t{1}), "found (0, 0, 1, 1) (a frame), expected a number"},
        {InspectValue(1.0), lit(scenario::Frame{0, 0, 1, 1}), "found 1 (a number), expected a frame"},
        {InspectValue(CGAffineTransform{1, 0, 0, 1, 0, 0}), lit(scenario::Frame{1, 0, 0, 1}),
         "found [1 0 0 1 0 0] (a transform), expected a frame"},
        {object, text("NSArray"), "found <NSArray> (an object), expected a text"},
        {record, lit(int64_t{1}), "found {record} (a record), expected a number"},
        {list, lit(int64_t{1}), "found [1 items] (a list), expected a number"},
        {InspectValue("ff00"), lit(scenario::Data{{0xff, 0x00}}), "found \"ff00\" (a text), expected data"},
    };
    for (const auto& c : cases)
        for (const std::string op : kOperators) {
            SCOPED_TRACE(op + " " + c.expected.toString() + " against " + c.failure);
            // A tolerance widens nothing across kinds.
            const auto out = compareExpectation(c.found, op, c.expected, op == "~" ? std::optional(1e9) : std::nullopt);
            EXPECT_FALSE(out.passed);
            EXPECT_EQ(out.failure(), c.failure);
            EXPECT_EQ(out.expected, op + " " + c.expected.toString());
        }
}

TEST(Expectation, KindsThatMeanOneThingStillCompare)
{
    const InspectValue object{Id(NSArray::make())};
    struct Case {
        InspectValue found;
        std::string op;
        Arg expected;
        bool passes;
        std::optional<double> tolerance = std::nullopt;
    };
    const Case cases[] = {
        // Single precision, compared at single precision; within a tolerance as read.
        {InspectValue(0.6f), "==", lit(0.6), true},
        {InspectValue(0.6f), "!=", lit(0.6), false},
        {InspectValue(0.6f), "<=", lit(0.6), true},
        {InspectValue(0.6f), "<", lit(0.6), false},
        {InspectValue(0.6f), "~", lit(0.6), true, 1e-6},
        {InspectValue(0.6f), "~", lit(0.7), false, 0.01},
        // Integers and reals are numbers alike.
        {InspectValue(int64_t{3}), "==", lit(3.0), true},
        {InspectValue(3.0), "==", lit(int64_t{3}), true},
        {InspectValue(int64_t{2}), "<", lit(2.5), true},
        {InspectValue(int64_t{2}), ">=", lit(int64_t{3}), false},
        {InspectValue(0.5), "!=", lit(0.25), true},
        // Booleans with booleans, and with 1 and 0 either way round (a boxed boolean reads as a number).
        {InspectValue(true), "==", lit(true), true},
        {InspectValue(true), "!=", lit(false), true},
        {InspectValue(true), "==", lit(int64_t{1}), true},
        {InspectValue(false), "==", lit(int64_t{1}), false},
        {InspectValue(1.0), "==", lit(true), true},
        {InspectValue(0.0), "==", lit(true), false},
        // Texts, colours among them as "#rrggbb".
        {InspectValue("#00ff00"), "==", text("#00ff00"), true},
        {InspectValue("#00ff00"), "!=", text("#ff0000"), true},
        {InspectValue("#00ff00"), "!=", text("#00ff00"), false},
        // Dates with date literals, as instants.
        {InspectValue(InspectDate{1797624300}), "==", date("2026-12-18T20:05:00Z"), true},
        {InspectValue(InspectDate{1797624300}), "==", date("2026-12-18T21:05:00+01:00"), true},
        {InspectValue(InspectDate{1797624300}), "!=", date("2026-12-18T20:05:01Z"), true},
        {InspectValue(InspectDate{1797624300}), "<", date("2026-12-18T20:05:01Z"), true},
        {InspectValue(InspectDate{1797624300}), "~", date("2026-12-18T20:05:01Z"), true, 2.0},
        // nil with anything: whether there is a value.
        {InspectValue(), "==", lit(scenario::Nil{}), true},
        {InspectValue(), "!=", lit(scenario::Nil{}), false},
        {object, "!=", lit(scenario::Nil{}), true},
        {object, "==", lit(scenario::Nil{}), false},
        {InspectValue(0.0f), "!=", lit(scenario::Nil{}), true},
        {InspectValue(""), "==", lit(scenario::Nil{}), false},
        // Frames field by field, or within a tolerance.
        {InspectValue(CGRect{{1, 2}, {3, 4}}), "==", lit(scenario::Frame{1, 2, 3, 4}), true},
        {InspectValue(CGRect{{1, 2}, {3, 4}}), "!=", lit(scenario::Frame{1, 2, 3, 5}), true},
        {InspectValue(CGRect{{1, 2}, {3, 4.1}}), "~", lit(scenario::Frame{1, 2, 3, 4}), true, 0.2},
        {InspectValue(CGRect{{1, 2}, {3, 4.1}}), "~", lit(scenario::Frame{1, 2, 3, 4}), false, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op + " " + c.expected.toString());
        const auto out = compareExpectation(c.found, c.op, c.expected, c.tolerance);
        EXPECT_EQ(out.passed, c.passes);
        // One kind: a failure shows the value found, with no kinds.
        EXPECT_TRUE(out.expectedKind.empty()) << out.failure();
        EXPECT_EQ(out.failure(), "found " + out.found);
    }
}

TEST(Expectation, AWallClockDateIsReadInTheScenariosZoneAndShownThere)
{
    const LocalZone berlin{[](const scenario::DateTime& d) { return d.secondsSince1970(60); }, [](double) { return 60; }};
    const InspectValue found(InspectDate{1797624300}); // 20:05 UTC
    auto out = compareExpectation(found, "==", date("2026-12-18T21:05:00"), std::nullopt, berlin);
    EXPECT_TRUE(out.passed);
    out = compareExpectation(found, "==", date("2026-12-18T21:06:00"), std::nullopt, berlin);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.failure(), "found date:2026-12-18T21:05:00+01:00");
}

} // namespace
} // namespace sim
