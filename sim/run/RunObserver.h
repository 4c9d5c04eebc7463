#pragma once
// RunObserver: something that follows a scenario run as it plays, beside the trace and the
// pictures (the night report is one). The runner tells it when the phone is up, hands it every
// advance of virtual time to carry out in the steps it needs, passes it every trace line
// (also under --quiet) and says when the run is over. An observer changes nothing in the run:
// the steps, the trace and the expectations are what they are without it.
#include <functional>
#include <string_view>

namespace sim {

class Inspector;

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // The host has booted; `inspector` reads the phone's state (as `expect` does) until finished().
    virtual void started(const Inspector& inspector) = 0;
    // The run goes on to `seconds` of run-loop time: the observer runs the loop there through
    // `runUntil` (which takes run-loop seconds), in as many steps as it likes, ending at `seconds`.
    virtual void advance(double seconds, const std::function<void(double)>& runUntil) = 0;
    // A trace line, as the trace prints it.
    virtual void traceLine(double time, std::string_view category, std::string_view message) = 0;
    // The run is over (it ran through, or stopped at an error); the host still stands.
    virtual void finished() = 0;
};

} // namespace sim
