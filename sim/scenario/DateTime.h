#pragma once
// DateTime: a calendar date and time of day as a scenario writes it. The parsers only make real
// ones (month 1-12, a day the month has, hour 0-23, minute and second 0-59) and refuse anything
// else. Without a UTC offset it is a wall-clock time in the scenario's own time zone, which only
// the runner knows; with one it names a single instant.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scenario {

struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int nanosecond = 0;
    std::optional<int> offsetMinutes; // east of UTC; absent: local wall-clock time

    // "YYYY-MM-DD" and "HH:MM[:SS]" as two words (a wall-clock time).
    static std::optional<DateTime> fromDayAndTime(std::string_view day, std::string_view time);
    // ISO 8601: YYYY-MM-DD[THH:MM[:SS[.fraction]]][Z|+HH:MM|-HH:MM|+HHMM|-HHMM].
    static std::optional<DateTime> fromIso(std::string_view text);

    // Seconds since 1970-01-01 00:00 UTC. A local time is read as if its zone were
    // `localOffsetMinutes` east of UTC.
    double secondsSince1970(int localOffsetMinutes = 0) const;
    // ISO 8601, as fromIso reads it back: seconds always, a fraction only when there is one.
    std::string toIso() const;

    bool operator==(const DateTime&) const = default;
};

} // namespace scenario
