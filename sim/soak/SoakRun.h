#pragma once
// SoakRun: one soak. It makes a device (a fresh folder with a virtual clock, removed
// afterwards), lays the extension and its images into it as the phone's package would, writes
// the seed's first preference file, boots the SpringBoard stand-in, and then plays the seed's
// events day after day. Between events it plays the phone's idle timer: a sleep request
// kAutoLockSeconds after the last event while the display is lit. Every invariant is checked
// after every step (an event, the idle timer, a look a moment after an event, and a look once
// the phone has been quiet long enough to have gone dark); the first broken one ends the run
// with the seed, the day, the step and the invariant, and the last events before it. At the
// end the host and its process are ended and the run-time's object count must be back where
// it was before the first boot.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include <foundation/Result.h>
#include <foundation/TemporaryFolder.h>

#include "EventGenerator.h"
#include "SoakDriver.h"
#include "SoakInvariants.h"

namespace soak {

struct SoakOptions {
    std::uint64_t seed = 1;
    double days = 30;
    bool trace = false;                    // print every step
    std::filesystem::path extensionLibrary; // libDuskwell.so
    std::filesystem::path assetsFolder;     // the bolt images
};

class SoakRun {
public:
    SoakRun(SoakOptions options, std::ostream& out);
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // 0 when every invariant held to the end, 1 otherwise.
    int run();

private:
    [[nodiscard]] platform::Status prepareDevice();
    [[nodiscard]] platform::Status boot();
    void runUntil(double time);
    int localHour() const;
    // Checks every invariant after a step; false (after the report) when one broke.
    bool step(const std::string& what);
    bool playUntil(double next);
    bool endAndCountObjects();
    void report(const std::string& what, const std::string& broken);

    SoakOptions m_options;
    std::ostream& m_out;
    EventGenerator m_events;
    SoakDriver m_driver;
    SoakInvariants m_invariants;
    platform::TemporaryFolder m_folder;
    double m_lastEvent = 0;
    bool m_idleTimerDone = false;
    bool m_quietLookDone = false;
    unsigned long m_steps = 0;
    unsigned long m_eventCount = 0;
    std::size_t m_objectsBefore = 0, m_objectsAfter = 0;
    std::deque<std::string> m_recent; // the last steps, for the report
};

} // namespace soak
