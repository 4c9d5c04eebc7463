#pragma once
// Expectation: compares what a path read with what a scenario's `expect` line wrote. The two
// sides must be of one kind, or the expectation fails under every operator, `!=` included, and
// says both kinds ("found 0 (a number), expected a text"): an expectation that holds only
// because its sides can never be equal checks nothing.
//
// The kinds that compare:
// - nil with anything: `== nil` asks whether there is no value (a path read through nil answers
//   nil, so `controller.view.alpha != nil` says the view exists). A nil found against any other
//   literal is a mismatch, so a read through a missing object never passes as "not 0.5".
// - numbers with numbers: integers, reals and single-precision reals are one kind; a value read
//   in single precision compares with the number written rounded to single precision, so `0.6`
//   equals the float 0.6. `~` is within a tolerance.
// - booleans with booleans, and with the numbers 1 and 0 either way round: the platform's
//   booleans are numbers (a getter's BOOL, a boxed boolean read back as a number).
// - texts with texts; a colour reads as its "#rrggbb" text, a class as its name.
// - dates with `date:` literals, as instants (equal within a millisecond; `~` within TOL
//   seconds); a literal without a UTC offset is a wall-clock time of the scenario's zone, and
//   a date found is shown in the zone the literal was written in.
// - frames with frames, field by field (`~` within TOL).
// Nothing a path reads is data, a transform, an object, a record or a list is compared with a
// literal other than nil.
#include <functional>
#include <optional>
#include <string>

#include <scenario/Arg.h>

#include <inspect/InspectValue.h>

namespace sim {

struct ExpectOutcome {
    bool passed = false;
    std::string found;    // the value read, as text
    std::string expected; // the operator and value written, as text
    // When the two sides are of different kinds: each side's kind ("a number", "a text").
    std::string foundKind, expectedKind;

    // What a failure says after the expectation: "found 0.6", or with a kind mismatch
    // "found 0 (a number), expected a text".
    std::string failure() const;
};

// The scenario's time zone: the instant a wall-clock date stands for, and the zone's offset
// from UTC at an instant (a date found is shown in the zone the literal was written in).
struct LocalZone {
    std::function<double(const scenario::DateTime&)> instantOf;
    std::function<int(double)> offsetMinutesAt;
};

ExpectOutcome compareExpectation(const InspectValue& found, const std::string& op, const scenario::Arg& expected,
                                 std::optional<double> tolerance, const LocalZone& zone = {});

} // namespace sim
