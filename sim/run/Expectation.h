#pragma once
// Expectation: compares what a path read with what a scenario's `expect` line wrote. Numbers
// compare as numbers (a boolean read equals true/false and 1/0), `~` within a tolerance,
// texts and frames by value, nil with nil. A value read in single precision compares with the
// number written rounded to single precision, so `0.6` equals the float 0.6. A date compares
// with a `date:` literal as an instant (equal within a millisecond; `~` within TOL seconds);
// a literal without a UTC offset is a wall-clock time of the scenario's zone. The message says
// what was expected and found, dates as dates.
#include <functional>
#include <optional>
#include <string>

#include <scenario/Arg.h>

#include "../inspect/InspectValue.h"

namespace sim {

struct ExpectOutcome {
    bool passed = false;
    std::string found;    // the value read, as text
    std::string expected; // the operator and value written, as text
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
