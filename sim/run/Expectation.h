#pragma once
// Expectation: compares what a path read with what a scenario's `expect` line wrote. Numbers
// compare as numbers (a boolean read equals true/false and 1/0), `~` within a tolerance,
// texts and frames by value, nil with nil. The message says what was expected and found.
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

ExpectOutcome compareExpectation(const InspectValue& found, const std::string& op, const scenario::Arg& expected,
                                 std::optional<double> tolerance);

} // namespace sim
