/*
 * Checks how text turns into bool, int, double and float values. Each test walks a table of inputs
 * with their expected results and prints a failing text in quotes, so that blanks stay visible.
 * Unusable text is expected to give false or zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include <foundation/NumericText.h>

using platform::NumericText;

namespace {

TEST(NumericText, BoolValue)
{
    // Blanks, a sign and zeros are passed over and the next character decides: "  \t\n-007"
    // reaches 7 and is true, "0.5" stops at the point and is false.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"YES", true}, {"yes", true}, {"true", true}, {"T", true}, {"1", true}, {"9", true}, {"  \t\n-007", true},
        {"+0y", true}, {"00012abc", true}, {"NO", false}, {"no", false}, {"false", false}, {"0", false},
        {"0.5", false}, {"", false}, {"   ", false}, {"-", false}, {"x1", false}, {"- 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumericText::boolValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumericText, IntValue)
{
    // Digits count up to the first other character, so "1e3" is 1. Values outside int clamp:
    // 2147483648 gives INT_MAX.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"7", 7}, {"7.9", 7}, {"-7.9", -7}, {"  +12abc", 12}, {"1e3", 1}, {"", 0}, {"abc", 0}, {"--1", 0},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumericText::intValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumericText, DoubleAndFloatValue)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"0.5", 0.5}, {" -2.25xyz", -2.25}, {"+.5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"1e", 1.0}, {"1e+", 1.0},
        {"2E-2", 0.02}, {"", 0.0}, {"abc", 0.0}, {".", 0.0}, {"inf", 0.0}, {"nan", 0.0}, {"0x10", 0.0},
        {"1e999", std::numeric_limits<double>::infinity()}, {"-1e999", -std::numeric_limits<double>::infinity()},
        {"1e-999", 0.0}, {"0.000001e-999", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumericText::doubleValue(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(NumericText::floatValue("0.1"), 0.1f);
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it becomes infinity.
    EXPECT_EQ(NumericText::floatValue("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(NumericText::floatValue("-1e39"), -std::numeric_limits<float>::infinity());
}

} // namespace
