#pragma once
// SoakDriver: carries out soak events on the running phone, through the SpringBoard stand-in
// and the toolkit's touch dispatcher exactly as the phone's own inputs arrive: each host event
// is one turn of the main run loop, each touch phase ends a turn, a drag moves at the
// display's refresh rate, and a preference change writes the file the way the settings pane
// does and then posts what the pane posts.
#include <functional>

#include <foundation/Result.h>

#include "SoakEvent.h"

namespace soak {

class SoakDriver {
public:
    // `runUntil` runs the main run loop to a time (seconds since boot), relaunching between
    // events, as the host does.
    explicit SoakDriver(std::function<void(double)> runUntil) : m_runUntil(std::move(runUntil)) {}

    // Fails when the preference file cannot be written.
    [[nodiscard]] platform::Status perform(const SoakEvent& event);

private:
    void tap(double x, double y);
    void tapTouchableView(double fraction);
    void drag(double x, double y, const SoakEvent& event);
    void swipeCard(const SoakEvent& event);
    void act(const SoakEvent& event);
    [[nodiscard]] platform::Status changePreference(const SoakEvent& event);
    void restart(SoakEvent::Restart how);

    std::function<void(double)> m_runUntil;
};

} // namespace soak
