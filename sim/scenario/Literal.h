#pragma once
// Literal: reading the literal kinds of the language from a token's text. Every reader accepts
// exactly its own grammar and nothing else: numbers are plain decimal (no nan, inf, hex or
// locale forms) and must be finite doubles; integers must fit in 64 bits. On failure a reader
// gives nothing and, where it helps, says why in `why` (a short phrase, or left empty).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Arg.h"

namespace scenario::literal {

// [+-]digits
bool looksInteger(std::string_view s);
// [+-](digits[.digits*] | .digits)[(e|E)[+-]digits], with a '.' or an exponent.
bool looksReal(std::string_view s);

std::optional<double> number(std::string_view s, std::string& why);
std::optional<std::int64_t> integer(std::string_view s, std::string& why);
std::optional<bool> boolean(std::string_view s); // true false yes no
std::optional<Data> hexData(std::string_view hex, std::string& why);
// The text inside a frame's parentheses: four numbers separated by commas.
std::optional<Frame> frame(std::string_view inner, std::string& why);

// A bare token as a typed value: boolean, integer, real, date:ISO-8601 or data:HEX.
std::optional<Arg> bareValue(std::string_view s, std::string& why);

} // namespace scenario::literal
