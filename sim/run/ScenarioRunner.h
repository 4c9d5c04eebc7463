#pragma once
// ScenarioRunner: plays one checked scenario. It makes a device (a fresh folder unless one is
// given) with a virtual clock, lays the project's files into it, applies the setup, boots the
// SpringBoard stand-in with the extension, and runs each step at its time: the run loop first
// runs every event due until then (idle time is skipped), then the step acts, then events due
// at that same instant run. A failed expectation is reported as "FILE:LINE: ..." with what was
// expected and found, and the run goes on; run() answers 0 when every expectation held and 1
// otherwise (also when the host or the extension threw).
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

#include <foundation/Result.h>
#include <foundation/TemporaryFolder.h>
#include <scenario/Scenario.h>

#include <inspect/Inspector.h>
#include <pictures/FrameRecorder.h>

#include "RunObserver.h"

namespace sim {

enum class TraceFormat { None, Text, Json };

struct RunOptions {
    std::optional<std::filesystem::path> deviceFolder; // kept afterwards; otherwise a temporary one
    std::filesystem::path extensionLibrary;            // libDuskwell.so
    std::filesystem::path assetsFolder;                // the source tree's assets/Duskwell
    std::filesystem::path paneBundle, paneEntry;        // DuskwellPrefs.bundle and its Settings entry; none: no pane
    TraceFormat trace = TraceFormat::Text;             // a line per step, host event and effect
    // Pictures of the run: numbered frames, a contact sheet, an animated GIF, at `fps`.
    std::optional<std::filesystem::path> framesFolder, sheet, gif;
    double fps = 5;
    RunObserver* observer = nullptr; // follows the run (the night report); not owned
};

class ScenarioRunner {
public:
    ScenarioRunner(const scenario::Scenario& scenario, RunOptions options, std::ostream& out, std::ostream& err);
    ~ScenarioRunner();
    int run();

    // Playing in parts, for a player that moves through the run: start() sets the device up and
    // boots (false when that failed, reported as run() reports it); advanceTo(t) plays every step
    // due by t and lets time run to t. An instant inside a step that lasts (a drag half done) is
    // reached exactly, with the finger still down, and ends the play: interrupted() is true from
    // then on and a later advanceTo() throws std::logic_error (start a fresh runner instead).
    bool start();
    void advanceTo(double time);
    double position() const { return m_position; }
    bool interrupted() const { return m_interrupted; }
    // The steps played so far.
    size_t stepsDone() const { return m_next; }

    const Inspector& inspector() const { return m_inspector; }

private:
    void installTrace();
    [[nodiscard]] platform::Status prepareDevice();
    [[nodiscard]] platform::Status applySetupToDevice();
    [[nodiscard]] platform::Status writeInitialPreferences();
    [[nodiscard]] platform::Status boot();
    void addRoots();
    [[nodiscard]] platform::Status perform(const scenario::Step& step, const std::function<void(double)>& runUntil);
    void play(const scenario::Step& step, const std::function<void(double)>& runUntil);
    void expect(const scenario::Step& step);
    void settle(double time);
    void fail(const scenario::Step& step, const std::string& message);
    // A run that could not start: the message at the boot line; answers the exit status.
    int failSetup(const std::string& message);
    double wallClockFor(const scenario::DateTime& local) const;
    double endTime() const;
    void beforeLine();
    void afterLine();

    const scenario::Scenario& m_scenario;
    RunOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    Inspector m_inspector;
    std::filesystem::path m_deviceFolder;
    platform::TemporaryFolder m_ownedFolder; // the device folder when none was given
    unsigned m_failures = 0;
    std::unique_ptr<FrameRecorder> m_recorder;
    std::string m_lastEvent = "boot";
    size_t m_next = 0;
    double m_position = 0;
    bool m_interrupted = false;
};

} // namespace sim
