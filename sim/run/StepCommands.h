#pragma once
// StepCommands: the steps that act on the simulated phone (host events, touches, power,
// notifications, preferences, the device's clock and zone), one function per command name.
// Steps about checking and output (expect, dump, echo, snapshot) are the runner's own.
#include <functional>
#include <string>

#include <foundation/Result.h>
#include <scenario/Scenario.h>

namespace sim {

struct StepContext {
    const scenario::Scenario& scenario;
    const scenario::Step& step;
    // Lets the run loop run to a time (seconds since boot), relaunching between events.
    std::function<void(double)> runUntil;
};

// Fails with what went wrong; with ENOSYS when `step.command` is not one of these.
[[nodiscard]] platform::Status performStepCommand(StepContext& context);

} // namespace sim
