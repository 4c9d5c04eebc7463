/*
 * Finds lanes by a linear search on the name and edits only the newest interval of each, so note()
 * expects times that do not go back. While a lane holds its value that interval's end is out of
 * date, until a different value or close() sets it.
 */
#include "Lanes.h"

#include <algorithm>

namespace sim::report {

Lanes::Lane& Lanes::lane(const std::string& name)
{
    auto it = std::find_if(m_lanes.begin(), m_lanes.end(), [&](const Lane& l) { return l.name == name; });
    if (it != m_lanes.end())
        return *it;
    m_lanes.push_back({name, {}});
    return m_lanes.back();
}

const std::string& Lanes::current(const std::string& name) const
{
    // Static, so that the reference returned for an unknown or empty lane outlives the call.
    static const std::string none;
    auto it = std::find_if(m_lanes.begin(), m_lanes.end(), [&](const Lane& l) { return l.name == name; });
    return it == m_lanes.end() || it->intervals.empty() ? none : it->intervals.back().value;
}

void Lanes::note(const std::string& name, double time, const std::string& value)
{
    auto& intervals = lane(name).intervals;
    if (!intervals.empty()) {
        Interval& last = intervals.back();
        if (last.value == value)
            return;
        if (last.start >= time) {
            intervals.pop_back(); // replaced at the instant it began: it was never shown
            // The older interval simply runs on: A from 1, B at 5, then A at 5 leaves one A from
            // 1.
            if (!intervals.empty() && intervals.back().value == value)
                return;
        } else {
            last.end = time;
        }
    }
    intervals.push_back({time, time, value});
}

void Lanes::close(double end)
{
    for (auto& l : m_lanes) {
        if (l.intervals.empty())
            continue;
        auto& last = l.intervals.back();
        last.end = std::max(last.start, end);
        // A lone interval of no length stays, so the lane keeps its value.
        if (last.end <= last.start && l.intervals.size() > 1)
            l.intervals.pop_back();
    }
}

} // namespace sim::report
