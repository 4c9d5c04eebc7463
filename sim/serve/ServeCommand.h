#pragma once
// ServeCommand: `duskwell serve`. Boots a phone in wall-clock time (PhoneSession), serves its
// page on the address given (HttpFrontEnd; 127.0.0.1 unless the user chose another) and
// keeps the device's settings pane open beside it (PaneSettingsPanel), and drives the phone
// on the calling thread until SIGINT or SIGTERM; then it stops serving,
// ends SpringBoard and removes a temporary device folder. The page's Record switch keeps what
// is done (LiveRecording); with `record`, a recording runs from the start and its scenario is
// written to that file when the phone stops. With `scenario`, the page plays that file in
// virtual time instead (ScenarioSession), its controls read-only; a file that does not parse is
// refused before anything starts, with the errors `run` gives. Answers the exit status: 0 after
// a clean stop, 1 when the phone could not boot or the address could not be bound, 2 when the
// scenario is malformed or the recording's file cannot be written.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "PhoneSession.h"

namespace sim::serve {

struct ServeOptions {
    PhoneOptions phone;
    std::string address = "127.0.0.1";
    int port = 8080; // 0: any free port (the line printed at start names it)
    std::optional<std::filesystem::path> scenario; // play this file instead of the live phone
    std::optional<std::filesystem::path> record;   // write the session's scenario here at the end
};

class ServeCommand {
public:
    static int run(const ServeOptions& options, std::ostream& out, std::ostream& err);
    // `serve --pane-process DEVICE`: the settings pane's own process, which `serve` starts
    // (PaneHost on standard input and output).
    static int runPaneProcess(const std::filesystem::path& device);
    // `serve --player-process FILE`: a played scenario's own process (ScenarioPlayer).
    static int runPlayerProcess(const std::filesystem::path& scenario, int channels, int reduction);

private:
    static int runScenario(const ServeOptions& options, std::ostream& out, std::ostream& err);
};

} // namespace sim::serve
