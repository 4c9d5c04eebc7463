#pragma once
// Lanes: what each strand of a run's state was, over time, as intervals. A lane is named and
// holds a value from the time it is noted until the next different one; an interval never has
// zero length (a value replaced at the instant it began is dropped) and consecutive equal
// values make one interval. Lanes keep the order in which they were first noted. close() ends
// the last interval of every lane at the run's end.
#include <string>
#include <utility>
#include <vector>

namespace sim::report {

class Lanes {
public:
    struct Interval {
        double start = 0, end = 0;
        std::string value;
    };
    struct Lane {
        std::string name;
        std::vector<Interval> intervals;
    };

    void note(const std::string& lane, double time, const std::string& value);
    void close(double end);
    const std::vector<Lane>& all() const { return m_lanes; }
    // The value a lane holds now ("" before it was first noted).
    const std::string& current(const std::string& lane) const;

private:
    Lane& lane(const std::string& name);
    std::vector<Lane> m_lanes;
};

} // namespace sim::report
