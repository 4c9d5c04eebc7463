/*
 * Recognises the typed literals of a scenario line and converts them. The looks functions judge
 * only the shape of a text, and the converters then produce the value. An empty result with why
 * untouched means the text is not that kind of literal; with why set, it has the right form but
 * cannot be used. bareValue tries the kinds in turn and passes this distinction on to its caller.
 */
#include "Literal.h"

#include <charconv>
#include <cmath>

namespace scenario::literal {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// std::from_chars accepts a leading minus but no plus, so the plus must go before converting.
std::string_view withoutPlus(std::string_view s) { return !s.empty() && s[0] == '+' ? s.substr(1) : s; }

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool looksInteger(std::string_view s)
{
    size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // A lone sign or an empty text has no digits and is not an integer.
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (!isDigit(s[i]))
            return false;
    return true;
}

bool looksReal(std::string_view s)
{
    size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    size_t intDigits = 0, fracDigits = 0;
    bool point = false, exponent = false;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        point = true;
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++fracDigits;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
    if (intDigits + fracDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // A plain "5" is not a real, as it has neither point nor exponent; this keeps integers and
    // reals apart.
    return i == s.size() && (point || exponent);
}

std::optional<double> number(std::string_view s, std::string& why)
{
    // The shape test comes first because from_chars would also accept words such as inf and nan.
    if (!looksInteger(s) && !looksReal(s))
        return std::nullopt;
    s = withoutPlus(s);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Underflow to zero or a denormal is also reported as out of range; both mean the writer
    // asked for something the simulation cannot hold.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) {
        why = "out of range";
        return std::nullopt;
    }
    return v;
}

std::optional<std::int64_t> integer(std::string_view s, std::string& why)
{
    if (!looksInteger(s))
        return std::nullopt;
    s = withoutPlus(s);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        why = "out of range";
        return std::nullopt;
    }
    return v;
}

std::optional<bool> boolean(std::string_view s)
{
    if (s == "true" || s == "yes")
        return true;
    if (s == "false" || s == "no")
        return false;
    return std::nullopt;
}

std::optional<Data> hexData(std::string_view hex, std::string& why)
{
    // Checked before the loop, which reads two characters at a time. An empty text passes and
    // gives empty data.
    if (hex.size() % 2) {
        why = "an odd number of hex digits";
        return std::nullopt;
    }
    Data d;
    d.bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            why = "not hex digits";
            return std::nullopt;
        }
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        d.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return d;
}

std::optional<Frame> frame(std::string_view inner, std::string& why)
{
    double v[4];
    size_t n = 0;
    for (;;) {
        size_t comma = inner.find(',');
        std::string_view part = trim(inner.substr(0, comma));
        // Tested before the write, so a fifth part such as in "1,2,3,4,5" ends the parse and never
        // reaches past v[3].
        if (n == 4)
            return std::nullopt;
        auto x = number(part, why);
        if (!x)
            return std::nullopt;
        v[n++] = *x;
        // No comma was found, so the part just read was the last one.
        if (comma == std::string_view::npos)
            break;
        inner.remove_prefix(comma + 1);
    }
    if (n != 4)
        return std::nullopt;
    return Frame{v[0], v[1], v[2], v[3]};
}

std::optional<Arg> bareValue(std::string_view s, std::string& why)
{
    // Words come first, then integers before reals, so "5" stays an integer and "5.0" becomes a
    // double.
    if (auto b = boolean(s))
        return Arg(*b);
    if (looksInteger(s)) {
        if (auto i = integer(s, why))
            return Arg(*i);
        // An integer too large for 64 bits is refused here and does not fall through to become a
        // rounded double.
        return std::nullopt;
    }
    if (looksReal(s)) {
        if (auto d = number(s, why))
            return Arg(*d);
        return std::nullopt;
    }
    if (s.starts_with("date:")) {
        if (auto d = DateTime::fromIso(s.substr(5)))
            return Arg(*d);
        why = "not an ISO 8601 date such as date:2026-12-18T21:05:00Z";
        return std::nullopt;
    }
    if (s.starts_with("data:")) {
        if (auto d = hexData(s.substr(5), why))
            return Arg(std::move(*d));
        return std::nullopt;
    }
    // Not a literal of any kind here, and why is left as it was, so the caller can word its own
    // message.
    return std::nullopt;
}

} // namespace scenario::literal
