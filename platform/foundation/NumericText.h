#pragma once
// NumericText: the platform's reading of a number at the start of a text, as NSString's
// boolValue, intValue, doubleValue and floatValue answer it. Leading whitespace is skipped and
// anything after the number is ignored; a text that does not begin with a number reads 0.
//   boolValue: after an optional sign and zeros, true on Y, y, T, t or a digit 1 to 9
//              ("YES", "true", "1", "-007" are true; "0", "0.5", "NO", "" are false).
//   intValue:  decimal digits only, cut at the first other character ("7.9" reads 7);
//              saturates at INT_MIN / INT_MAX.
//   doubleValue, floatValue: decimal with optional fraction and exponent, independent of the
//              locale; no hexadecimal, inf or nan. Overflow reads +/- infinity, underflow 0.
#include <string_view>

namespace platform {

class NumericText {
public:
    static bool boolValue(std::string_view text);
    static int intValue(std::string_view text);
    static double doubleValue(std::string_view text);
    static float floatValue(std::string_view text);
};

} // namespace platform
