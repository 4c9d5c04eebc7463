/*
 * Reads a number from the start of a text by scanning it by hand, so that only the accepted
 * characters count. The integer reader accumulates digits itself, while the double reader finds
 * where the number ends and hands that stretch to std::from_chars. The float reader narrows the
 * double result.
 */
#include "NumericText.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipSpace(std::string_view t)
{
    const auto start = t.find_first_not_of(" \t\n\r\v\f");
    return start == std::string_view::npos ? std::string_view() : t.substr(start);
}

} // namespace

bool NumericText::boolValue(std::string_view text)
{
    std::string_view t = skipSpace(text);
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        t.remove_prefix(1);
    while (!t.empty() && t[0] == '0')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    const char c = t[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int NumericText::intValue(std::string_view text)
{
    std::string_view t = skipSpace(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // The limit is 2147483648, the magnitude of INT_MIN. Clamping after each digit keeps the
    // 64-bit product from overflowing however long the text is; a positive result is then held to
    // 2147483647.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (std::size_t i = 0; i < t.size() && isDigit(t[i]); ++i)
        magnitude = std::min(limit, magnitude * 10 + (t[i] - '0'));
    if (negative)
        return static_cast<int>(-magnitude);
    return static_cast<int>(std::min(magnitude, limit - 1));
}

double NumericText::doubleValue(std::string_view text)
{
    std::string_view t = skipSpace(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // The longest prefix of the form digits[.digits][e[sign]digits], and the power of ten of
    // its leading digit, to tell overflow from underflow.
    std::size_t i = 0, digits = 0;
    // The scale places the value at 0.d times ten to the scale, with d starting at the first
    // nonzero digit: 123.4 gives 3 and 0.001 gives -2.
    long scale = 0;
    bool leading = true;
    while (i < t.size() && isDigit(t[i])) {
        leading = leading && t[i] == '0';
        if (!leading) ++scale;
        ++i, ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            if (leading && t[i] == '0') --scale;
            leading = leading && t[i] == '0';
            ++i, ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // The end moves past the exponent only if it has at least one digit, so "5e+" reads 5.
    std::size_t end = i;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            negativeExponent = t[j++] == '-';
        const std::size_t first = j;
        while (j < t.size() && isDigit(t[j])) {
            // The cap keeps a long run of exponent digits from overflowing.
            exponent = std::min(exponent * 10 + (t[j] - '0'), 100000L);
            ++j;
        }
        if (j > first) {
            end = j;
            if (negativeExponent)
                exponent = -exponent;
        }
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + end, value, std::chars_format::general);
    // from_chars leaves the value alone when out of range, so the size decides: 1e400 gives 1 +
    // 400, above 0, hence infinity; 1e-400 gives 1 - 400, hence 0.
    if (ec == std::errc::result_out_of_range)
        value = scale + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc{})
        value = 0;
    return negative ? -value : value;
}

float NumericText::floatValue(std::string_view text)
{
    const double d = doubleValue(text);
    constexpr auto max = static_cast<double>(std::numeric_limits<float>::max());
    // The range is checked first because casting a double beyond float's range is undefined.
    if (d > max)
        return std::numeric_limits<float>::infinity();
    if (d < -max)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

} // namespace platform
