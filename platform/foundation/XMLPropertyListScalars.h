#pragma once
// XMLPropertyListScalars: the text of an XML property list's integers, reals, dates and data
// as values, each form checked whole; text of any other form gives nothing. The values are
// those the parsing library has always read the same text as:
//   - integer: decimal within signed 64 bits, or "0x" and hexadecimal digits up to the signed
//     maximum; the value is C's strtoull in base 0 after the sign, so that a leading zero
//     makes it octal, read up to its first digit past 7;
//   - real: decimal (digits with an optional point and exponent), or nan, inf or infinity, the
//     last two signed or not, in at most 64 characters; the value is C's strtod;
//   - date: YYYY-MM-DDTHH:MM:SSZ in the years 1933 to 2068 (those whose seconds since 2001 fit
//     32 bits), read as UTC; a day past its month's end runs on into the next month;
//   - data: padded base64, with whitespace anywhere.
#include <cstdint>
#include <optional>
#include <string_view>

#include "PropertyList.h"

namespace platform {

class XMLPropertyListScalars {
public:
    static std::optional<std::int64_t> integer(std::string_view text);
    static std::optional<double> real(std::string_view text);
    // Seconds since 1970.
    static std::optional<std::int64_t> date(std::string_view text);
    static std::optional<PropertyList::Data> data(std::string_view text);
};

} // namespace platform
