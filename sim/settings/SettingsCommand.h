#pragma once
// SettingsCommand: the Settings app stand-in, one command per run, in a process of its own on
// a device folder. It loads the settings pane bundle by its Settings entry (PaneBundle),
// creates the controller through the run-time, asks it for its specifiers once as the app does,
// and then:
//   show            prints every section and control with its title, subtitle and value, and
//                   marks each key the preference file lacks with what the nightstand uses;
//   get KEY         prints the value the key's control shows;
//   set KEY VALUE   operates the key's control as the user would (ControlInput);
//   respring        taps the link (its posts reach the device's other processes);
//   render FILE     writes a PNG of the pane (PanePicture).
// Exit status: 0 done; 2 refused (a missing or unwritable device folder, an unknown key, a
// value of the wrong kind; nothing is written); 1 when the installed pane is broken (its entry,
// Info, library or "Root" list missing or malformed, named in the message) or an action failed.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <foundation/Result.h>

namespace sim {

struct SettingsRequest {
    std::filesystem::path device;
    std::string command; // show, get, set, respring, render
    std::vector<std::string> arguments;
};

class SettingsCommand {
public:
    SettingsCommand(SettingsRequest request, std::ostream& out, std::ostream& err) : m_request(std::move(request)), m_out(out), m_err(err) {}
    int run();

private:
    [[nodiscard]] platform::Status perform();
    std::string checkDevice() const;

    SettingsRequest m_request;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace sim
