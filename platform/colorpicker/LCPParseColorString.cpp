/*
 * Reads a colour string strictly and as a whole, so a bad alpha rejects the digits before it too.
 * The NSString overloads convert their arguments and end in the string_view one, which keeps a
 * single set of rules. That one tries the string, then the fallback, then settles on black.
 */
#include "LCPParseColorString.h"

#include <charconv>
#include <optional>

namespace {

constexpr size_t kMaxLength = 32;

struct Rgba {
    double r, g, b, a;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// digits, or [digits] "." digits, between 0 and 1.
std::optional<double> readAlpha(std::string_view s)
{
    // Checks the shape first, because from_chars alone would also take a minus sign, "inf" or
    // "nan". For ".25" whole is 0 and fraction 2, which passes; "1." has a dot but fraction 0 and
    // is refused.
    size_t i = 0, whole = 0, fraction = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++whole;
    const bool dot = i < s.size() && s[i] == '.';
    if (dot) {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++fraction;
    }
    if (i != s.size() || (dot ? fraction == 0 : whole == 0))
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 1)
        return std::nullopt;
    return v;
}

std::optional<Rgba> read(std::string_view s)
{
    // The minimum of 7 keeps the digit reads below, up to s[6], inside the string.
    if (s.size() < 7 || s.size() > kMaxLength || s[0] != '#')
        return std::nullopt;
    int bytes[3];
    for (int k = 0; k < 3; ++k) {
        // Pair k sits at 1 + 2k and 2 + 2k. In "#ff8000" the second pair is 8 and 0, giving 8 * 16
        // + 0 = 128.
        const int hi = hexDigit(s[1 + 2 * static_cast<size_t>(k)]), lo = hexDigit(s[2 + 2 * static_cast<size_t>(k)]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[k] = hi * 16 + lo;
    }
    double alpha = 1;
    if (s.size() > 7) {
        if (s[7] != ':')
            return std::nullopt;
        // For "#ff0000:" this passes an empty view, which readAlpha refuses.
        auto a = readAlpha(s.substr(8));
        if (!a)
            return std::nullopt;
        alpha = *a;
    }
    return Rgba{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, alpha};
}

} // namespace

rt::Ref<UIColor> LCPParseColorString(std::string_view string, std::string_view fallback)
{
    auto c = read(string);
    if (!c)
        c = read(fallback);
    if (!c)
        c = Rgba{0, 0, 0, 1};
    return UIColor::colorWithRed(c->r, c->g, c->b, c->a);
}

rt::Ref<UIColor> LCPParseColorString(const NSString* string, std::string_view fallback)
{
    return LCPParseColorString(std::string_view(textOf(string)), fallback); // nil reads as "", unreadable
}

rt::Ref<UIColor> LCPParseColorString(const NSString* string, const NSString* fallback)
{
    return LCPParseColorString(string, std::string_view(textOf(fallback)));
}
