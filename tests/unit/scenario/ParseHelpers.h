#pragma once
// Small helpers shared by the scenario tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <scenario/Parser.h>

namespace scenario::test {

inline ParseResult parse(std::string_view text) { return parseScenario(text, "night.scenario"); }

// Parses a text that must be valid; fails the test with the report otherwise.
inline Scenario parseOk(std::string_view text)
{
    ParseResult r = parse(text);
    EXPECT_TRUE(r.ok()) << r.report();
    return r.scenario.value_or(Scenario{});
}

// The one argument a single step after "boot" gets at `index`.
inline Arg stepArg(const std::string& stepLine, size_t index)
{
    Scenario s = parseOk("boot\n" + stepLine + "\n");
    if (s.steps.size() != 1 || s.steps[0].args.size() <= index) {
        ADD_FAILURE() << "no argument " << index << " in " << stepLine;
        return {};
    }
    return s.steps[0].args[index];
}

} // namespace scenario::test
