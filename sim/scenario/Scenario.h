#pragma once
// Scenario: a scenario file as checked data. Every step has passed its command's schema, so a
// runner can take its arguments by position without checking them again. Step times are
// seconds since boot and never decrease from one step to the next.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Arg.h"
#include "Setup.h"

namespace scenario {

struct Step {
    double time = 0; // seconds since boot
    int line = 0;
    std::string command; // a name from commands()
    std::vector<Arg> args; // one per parameter of the command, in its order
};

struct Scenario {
    std::string fileName;
    Setup setup;
    int bootLine = 0;
    std::vector<Step> steps;

    // A path from the scenario (a pref-file, a file to copy, an icon, a snapshot) as a path on
    // this computer: relative paths are taken from the scenario file's folder.
    std::filesystem::path resolve(std::string_view path) const;
};

struct Diagnostic {
    std::string file;
    int line = 0; // 0: about the file as a whole
    std::string message;

    // "FILE:LINE: message"
    std::string toString() const;
    bool operator==(const Diagnostic&) const = default;
};

struct ParseResult {
    std::optional<Scenario> scenario; // present exactly when there are no errors
    std::vector<Diagnostic> errors;   // in line order

    bool ok() const { return errors.empty(); }
    // Every error, one "FILE:LINE: message" per line.
    std::string report() const;
};

} // namespace scenario
