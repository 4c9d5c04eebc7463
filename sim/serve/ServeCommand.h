#pragma once
// ServeCommand: `duskwell serve`. Boots a phone in wall-clock time (PhoneSession), serves its
// page on the address given (HttpFrontEnd; 127.0.0.1 unless the user chose another) and
// keeps the device's settings pane open beside it (PaneSettingsPanel), and drives the phone
// on the calling thread until SIGINT or SIGTERM; then it stops serving,
// ends SpringBoard and removes a temporary device folder. Answers the exit status: 0 after a
// clean stop, 1 when the phone could not boot or the address could not be bound.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "PhoneSession.h"

namespace sim::serve {

struct ServeOptions {
    PhoneOptions phone;
    std::string address = "127.0.0.1";
    int port = 8080; // 0: any free port (the line printed at start names it)
};

class ServeCommand {
public:
    static int run(const ServeOptions& options, std::ostream& out, std::ostream& err);
    // `serve --pane-process DEVICE`: the settings pane's own process, which `serve` starts
    // (PaneHost on standard input and output).
    static int runPaneProcess(const std::filesystem::path& device);
};

} // namespace sim::serve
