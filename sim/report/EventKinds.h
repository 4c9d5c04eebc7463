#pragma once
// The kind of event a trace line tells of, for the report's event lane: "sleep" (a sleep
// request, run by the host or not), "touch", "button", "alert", "notification", "respring",
// "lock", "power", "failure"; "" for lines that are no event of their own (timers, posts,
// expectations).
#include <string>
#include <string_view>

namespace sim::report {

std::string eventKindOf(std::string_view category, std::string_view message);

} // namespace sim::report
