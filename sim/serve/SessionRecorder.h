#pragma once
// SessionRecorder: what is done to the live phone, kept as a scenario that replays it. begin()
// takes the setup as it stands (the device, its date to the second, zone, locale, system
// version, battery and the preference file's keys) and the phone's clock then; every action
// after that is kept as one scenario line at its time on the phone's clock, counted from the
// second the setup's date names, in the order the phone performed them. text() writes the
// setup, `boot`, the actions, and `expect` lines for the controller's state at the time given,
// so that `duskwell run` on it reaches the same state. Texts are written as the scenario
// language reads them back (control characters other than a line break become spaces); a
// preference value the language cannot write (an array, a dictionary) is left out and said so
// in a comment. Not thread-safe: the phone's main thread records.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <scenario/Arg.h>

namespace sim::serve {

struct RecordedSetup {
    std::string device = "iphone-x";
    double date = 0;           // seconds since 1970, whole
    int zoneOffsetSeconds = 0; // east of UTC, at `date`
    std::string timeZone = "UTC", locale = "en_US", systemVersion = "12.4";
    int batteryState = 1; // 0 unknown, 1 unplugged, 2 charging, 3 full
    float batteryLevel = 0.6f;
    std::vector<std::pair<std::string, scenario::Arg>> prefs;
    std::vector<std::string> notes; // comments for the file's head
};

// The controller's state a recording ends with; a value that could not be read is absent.
struct RecordedEnd {
    std::optional<bool> asleep, displayOff, animating;
    std::optional<std::vector<std::string>> pending;
};

class SessionRecorder {
public:
    // `clockSeconds`: the phone's clock (seconds since it started) at the setup's date.
    void begin(RecordedSetup setup, double clockSeconds);
    void end() { m_recording = false; }
    bool isRecording() const { return m_recording; }
    // Whether anything was ever begun (a recording that ended can still be written).
    bool hasSetup() const { return m_setup.has_value(); }

    // A control of the page as Controls took it (its name and checked arguments). A
    // notification's line names the identifier the host gave it, when there is one.
    void control(std::string_view name, const nlohmann::json& args, double clockSeconds,
                 const std::optional<std::string>& notificationId = std::nullopt);
    // A change made in the settings pane: the key and the control's new value.
    void setting(const std::string& key, const nlohmann::json& value, double clockSeconds);
    void paneRespring(double clockSeconds);

    // The lines recorded so far, each "at TIME COMMAND ...".
    const std::vector<std::string>& lines() const { return m_lines; }
    // The whole scenario; its last lines check `end` at `clockSeconds`.
    std::string text(const RecordedEnd& end, double clockSeconds) const;

    // The setup of the current device (main thread) and the state of its controller.
    static RecordedSetup captureSetup();
    static RecordedEnd captureEnd();
    // A time as the scenario writes it: seconds with up to nine decimals, no trailing zeros.
    static std::string timeText(double seconds);

private:
    void add(double clockSeconds, const std::string& line);
    double since(double clockSeconds) const;

    bool m_recording = false;
    std::optional<RecordedSetup> m_setup;
    double m_startClock = 0;
    std::vector<std::string> m_lines;
};

} // namespace sim::serve
