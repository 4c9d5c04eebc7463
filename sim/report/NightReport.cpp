/*
 * Derives totals from the gathered frames and lays the whole report out as one JSON object. The
 * totals run over the distinct frames, whose seconds already hold every time they were shown, so
 * the timeline is not needed for them. figures() changes nothing in the report and may be called
 * again.
 */
#include "NightReport.h"

#include <algorithm>
#include <cmath>

namespace sim::report {

namespace {

// Figures rounded to what they mean (nanoseconds, a millionth of a full-white second), so the
// JSON reads plainly and two runs of one night give the same text.
double rounded(double v, double unit = 1e-9) { return std::round(v / unit) / std::round(1 / unit); }

nlohmann::json tallyJson(const StateTally& t)
{
    return {{"seconds", rounded(t.seconds)}, {"litSeconds", rounded(t.litSeconds)}, {"dose", rounded(t.dose)}};
}

} // namespace

double NightReport::dose() const
{
    // Light 0.5 for 2 seconds and 0.1 for 10 seconds give 2.
    double sum = 0;
    for (const auto& f : frames)
        sum += f.light * f.seconds;
    return sum;
}

double NightReport::litSeconds() const
{
    double sum = 0;
    for (const auto& f : frames)
        if (f.light > 0)
            sum += f.seconds;
    return sum;
}

std::string NightReport::partAt(double x, double y) const
{
    // The right and bottom edges are outside, so parts that touch do not both claim a point; where
    // parts overlap, the first listed wins.
    for (const auto& p : parts)
        if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height)
            return p.name;
    return "";
}

nlohmann::json NightReport::figures() const
{
    using nlohmann::json;
    json out;
    out["scenario"] = scenario;
    out["duration"] = rounded(duration);
    out["screen"] = {{"width", screenWidth}, {"height", screenHeight}, {"scale", screenScale}};
    out["sampling"] = {{"pixelsPerPoint", scale}, {"width", pixelWidth}, {"height", pixelHeight}, {"distinctFrames", frames.size()}, {"framesDrawn", framesDrawn}};
    const double d = dose();
    // The share is the mean light over the run, and 0 for a run of no length.
    out["light"] = {{"dose", rounded(d)},
                    {"share", duration > 0 ? rounded(d / duration) : 0.0},
                    {"litSeconds", rounded(litSeconds())},
                    {"brightnessSettings", brightnessSettings}};
    // Made an object explicitly, so that with no tallies it is written as {} and not null.
    json byState = json::object();
    for (const auto& [lane, values] : tallies) {
        json v = json::object();
        for (const auto& [value, tally] : values)
            v[value] = tallyJson(tally);
        byState[lane] = std::move(v);
    }
    out["byState"] = std::move(byState);
    const auto peak = exposure.peak();
    // From a pixel to its centre in points, the unit of the parts: pixel 9 at scale 2 lies at
    // 4.75.
    const double px = (peak.x + 0.5) / scale, py = (peak.y + 0.5) / scale;
    out["exposure"] = {{"unit", "full-white-seconds per pixel"},
                       {"max", rounded(peak.value)},
                       {"at", {{"x", rounded(px, 1e-6)}, {"y", rounded(py, 1e-6)}}},
                       {"part", partAt(px, py)}};
    // The frames that stood longest, longest first (the first shown first among equals).
    std::vector<size_t> order(frames.size());
    // Indices are sorted instead of the frames, because the timeline refers to frames by their
    // place.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].seconds > frames[b].seconds; });
    json longest = json::array();
    // At most ten, or fewer when the run had fewer frames.
    for (size_t i = 0; i < std::min<size_t>(order.size(), 10); ++i)
        longest.push_back({{"light", rounded(frames[order[i]].light)}, {"seconds", rounded(frames[order[i]].seconds)}});
    out["longestFrames"] = std::move(longest);
    json parts_ = json::array();
    for (const auto& p : parts)
        parts_.push_back({{"name", p.name}, {"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}});
    out["parts"] = std::move(parts_);
    // JSON objects order their keys by name, so the order in which lanes were first noted is not
    // kept here.
    json lanes_ = json::object();
    for (const auto& lane : lanes.all()) {
        // Each interval becomes an array of start, end and value.
        json intervals = json::array();
        for (const auto& i : lane.intervals)
            intervals.push_back({rounded(i.start), rounded(i.end), i.value});
        lanes_[lane.name] = std::move(intervals);
    }
    out["lanes"] = std::move(lanes_);
    json level = json::array();
    // Pairs of time and level; the level came from single precision, so it is rounded to a
    // millionth.
    for (const auto& [t, v] : batteryLevel)
        level.push_back({rounded(t), rounded(v, 1e-6)});
    out["batteryLevel"] = std::move(level);
    json events_ = json::array();
    for (const auto& e : events)
        events_.push_back({{"time", rounded(e.time)}, {"kind", e.kind}, {"text", e.text}});
    out["events"] = std::move(events_);
    return out;
}

} // namespace sim::report
