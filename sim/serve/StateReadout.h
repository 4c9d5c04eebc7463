#pragma once
// StateReadout: the small live read-out beside the phone, read through the scenario
// inspector's paths, so it shows exactly what an `expect` line would find: the nightstand
// controller's asleep, display-off, animating and fade-timer flags and its pending list, and
// what the host shows (display, lock, screen, relaunches), the battery, the clock and the
// phone's time zone (the page shows the date in it). A value that cannot be read (no
// controller yet) is null, except the pending list, which is then empty. Main thread only.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include <inspect/Inspector.h>

namespace sim::serve {

class StateReadout {
public:
    StateReadout();
    // `clockSpeed` is the wall clock's current speed.
    nlohmann::json read(double clockSpeed) const;

    // The read-out's fields and the inspector path each one reads.
    struct Field {
        const char* name;
        const char* path;
    };
    static const std::vector<Field>& fields();
    static constexpr int64_t kMaxPendingShown = 20;

private:
    Inspector m_inspector;
};

} // namespace sim::serve
