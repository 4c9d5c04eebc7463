/*
 * Turns calendar text into a DateTime and back, and converts one to seconds since 1970. The
 * readers share a position that moves forward through the text: digits and take consume small
 * pieces, readDay and readTime build on them, and the two public parsers combine those. A reader
 * stops at the first thing it does not know without calling it an error, so each parser must check
 * that the whole text was used up. A DateTime under construction is dropped when any step fails.
 */
#include "DateTime.h"

#include <cstdio>

namespace scenario {

namespace {

// 2024 and 2000 are leap years; 1900 is not, as it divides by 100 but not by 400.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `n` decimal digits at `pos`, advancing it.
std::optional<int> digits(std::string_view s, size_t& pos, size_t n)
{
    // The subtraction is unsigned, so pos must never be past the end of s; the readers keep to
    // that by advancing only over characters they have seen.
    if (s.size() - pos < n)
        return std::nullopt;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    pos += n;
    return v;
}

bool take(std::string_view s, size_t& pos, char c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool readDay(std::string_view s, size_t& pos, DateTime& d)
{
    auto y = digits(s, pos, 4);
    if (!y || !take(s, pos, '-'))
        return false;
    auto m = digits(s, pos, 2);
    if (!m || !take(s, pos, '-'))
        return false;
    auto dd = digits(s, pos, 2);
    // The month range has to be tested before daysInMonth, which uses the month as an index into
    // its table.
    if (!dd || *y < 1 || *m < 1 || *m > 12 || *dd < 1 || *dd > daysInMonth(*y, *m))
        return false;
    d.year = *y;
    d.month = *m;
    d.day = *dd;
    return true;
}

// HH:MM[:SS], and a fraction after the seconds when `fraction` allows it.
bool readTime(std::string_view s, size_t& pos, DateTime& d, bool fraction)
{
    auto h = digits(s, pos, 2);
    if (!h || !take(s, pos, ':'))
        return false;
    auto m = digits(s, pos, 2);
    if (!m || *h > 23 || *m > 59)
        return false;
    d.hour = *h;
    d.minute = *m;
    // Without a second colon the time ends here and the seconds stay 0. Whatever follows is left
    // for the caller to judge.
    if (!take(s, pos, ':'))
        return true;
    auto sec = digits(s, pos, 2);
    if (!sec || *sec > 59)
        return false;
    d.second = *sec;
    if (fraction && take(s, pos, '.')) {
        // Each digit is worth a tenth of the one before: .25 adds 200000000 and then 50000000
        // nanoseconds. A tenth digit is refused, as it would be finer than a nanosecond.
        int n = 0, scale = 1000000000;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            if (++n > 9)
                return false;
            scale /= 10;
            d.nanosecond += (s[pos++] - '0') * scale;
        }
        if (n == 0)
            return false;
    }
    return true;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t daysFromCivil(int y, int m, int d)
{
    // Counts years from March, so that a leap day falls at the end of its year. 1970-01-01 becomes
    // day 306 of year 1969: era 4, yoe 369, doe 135080, and 584388 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::optional<DateTime> DateTime::fromDayAndTime(std::string_view day, std::string_view time)
{
    DateTime d;
    size_t pos = 0;
    if (!readDay(day, pos, d) || pos != day.size())
        return std::nullopt;
    // The time is a separate word, so reading starts again at its beginning.
    pos = 0;
    if (!readTime(time, pos, d, false) || pos != time.size())
        return std::nullopt;
    return d;
}

std::optional<DateTime> DateTime::fromIso(std::string_view s)
{
    DateTime d;
    size_t pos = 0;
    if (!readDay(s, pos, d))
        return std::nullopt;
    if (pos == s.size())
        return d;
    if (!take(s, pos, 'T') || !readTime(s, pos, d, true))
        return std::nullopt;
    if (pos == s.size())
        return d;
    if (take(s, pos, 'Z')) {
        d.offsetMinutes = 0;
    } else {
        // A sign of 0 means that neither + nor - came next, which leaves h empty and refuses the
        // text.
        int sign = take(s, pos, '+') ? 1 : take(s, pos, '-') ? -1 : 0;
        auto h = sign ? digits(s, pos, 2) : std::nullopt;
        if (!h)
            return std::nullopt;
        // The result is ignored because the colon is optional: +05:30 and +0530 both give 330.
        take(s, pos, ':');
        auto m = digits(s, pos, 2);
        if (!m || *h > 23 || *m > 59)
            return std::nullopt;
        d.offsetMinutes = sign * (*h * 60 + *m);
    }
    if (pos != s.size())
        return std::nullopt;
    return d;
}

double DateTime::secondsSince1970(int localOffsetMinutes) const
{
    const int64_t offset = offsetMinutes.value_or(localOffsetMinutes);
    // The offset is subtracted because local time east of UTC runs ahead: 1970-01-01T02:00+02:00
    // is 7200 - 7200 = 0.
    const int64_t whole = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset * 60;
    return static_cast<double>(whole) + static_cast<double>(nanosecond) * 1e-9;
}

std::string DateTime::toIso() const
{
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    std::string out(buf, static_cast<size_t>(n));
    if (nanosecond) {
        std::snprintf(buf, sizeof buf, ".%09d", nanosecond);
        std::string frac(buf);
        // Drops trailing zeros, so 250000000 is written as .25. The loop ends before the point
        // because nanosecond is not zero here.
        while (frac.back() == '0')
            frac.pop_back();
        out += frac;
    }
    if (offsetMinutes) {
        if (*offsetMinutes == 0) {
            out += 'Z';
        } else {
            // The sign is taken off before dividing: -210 becomes 210, then 3 and 30, written as
            // -03:30.
            int m = *offsetMinutes < 0 ? -*offsetMinutes : *offsetMinutes;
            std::snprintf(buf, sizeof buf, "%c%02d:%02d", *offsetMinutes < 0 ? '-' : '+', m / 60, m % 60);
            out += buf;
        }
    }
    return out;
}

} // namespace scenario
