#include "XMLPropertyListScalars.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isInteger(std::string_view t)
{
    std::int64_t v = 0;
    if (t.starts_with("0x")) {
        std::uint64_t u = 0;
        t.remove_prefix(2);
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), u, 16);
        return !t.empty() && ec == std::errc{} && end == t.data() + t.size() &&
               u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    }
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    return !t.empty() && ec == std::errc{} && end == t.data() + t.size();
}

bool isReal(std::string_view t)
{
    if (t.size() > 64)
        return false;
    std::string_view body = t;
    if (!body.empty() && (body[0] == '+' || body[0] == '-'))
        body.remove_prefix(1);
    if (t == "nan" || body == "inf" || body == "infinity")
        return true;
    std::size_t i = 0, digits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < body.size() && isDigit(body[i])) ++i;
        if (i == start)
            return false;
    }
    return i == body.size();
}

// Each base64 digit's value; every other byte's is kNoDigit.
constexpr std::uint8_t kNoDigit = 0xFF;
constexpr auto kDigits = [] {
    std::array<std::uint8_t, 256> digits{};
    digits.fill(kNoDigit);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        digits[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return digits;
}();

} // namespace

std::optional<std::int64_t> XMLPropertyListScalars::integer(std::string_view t)
{
    if (!isInteger(t))
        return std::nullopt;
    // isInteger bounds every reading below within 64 bits (an octal reading is the smaller).
    const bool negative = t.front() == '-';
    if (negative)
        t.remove_prefix(1);
    std::uint64_t v = 0;
    if (t.starts_with("0x")) {
        for (char c : t.substr(2))
            v = v * 16 + static_cast<std::uint64_t>(isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    } else if (t.front() == '0') {
        for (char c : t.substr(1)) {
            if (c < '0' || c > '7')
                break;
            v = v * 8 + static_cast<std::uint64_t>(c - '0');
        }
    } else {
        for (char c : t)
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return static_cast<std::int64_t>(negative ? 0 - v : v);
}

std::optional<double> XMLPropertyListScalars::real(std::string_view t)
{
    if (!isReal(t))
        return std::nullopt;
    // strtod, for the very value the library had (in the C locale's decimal point, as the
    // library's was), on a terminated copy: the text is at most 64 characters.
    char text[65];
    std::memcpy(text, t.data(), t.size());
    text[t.size()] = '\0';
    return std::strtod(text, nullptr);
}

std::optional<std::int64_t> XMLPropertyListScalars::date(std::string_view t)
{
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (t.size() != shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !isDigit(t[i]) : t[i] != shape[i])
            return std::nullopt;
    auto field = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) v = v * 10 + (t[at + i] - '0');
        return v;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (year < 1933 || year > 2068 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The days since 1970 of the month's first day, in the civil calendar counted from March
    // (so that a leap day ends its year), then the day of the month added on.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400; // every year held is positive
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = std::int64_t{era} * 146097 + dayOfEra - 719468 + (day - 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<PropertyList::Data> XMLPropertyListScalars::data(std::string_view t)
{
    PropertyList::Data out;
    out.reserve(t.size() / 4 * 3);
    std::uint32_t group = 0; // the digits so far; a group of four is three bytes
    std::size_t n = 0, padding = 0;
    for (char c : t) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            ++padding, ++n;
            continue;
        }
        const std::uint8_t d = kDigits[static_cast<unsigned char>(c)];
        if (padding || d == kNoDigit)
            return std::nullopt;
        group = (group << 6) | d;
        if (++n % 4 == 0) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
        }
    }
    if (n % 4 != 0 || padding > 2)
        return std::nullopt;
    // The last group's digits before its padding: two give one byte, three give two.
    if (padding == 2) {
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (padding == 1) {
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

} // namespace platform
