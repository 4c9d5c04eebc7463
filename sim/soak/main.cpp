// dw_soak: plays a seeded stream of random events on the simulated phone for a number of
// virtual days, checking the system's invariants after every step. Exit status 0 when they all
// held, 1 when one broke (the report names the seed to replay), 2 for bad arguments.
#include <iostream>
#include <random>

// CLI11's string splitting trips GCC 12's null-dereference analysis once inlined here (a false
// positive inside the library's own code).
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>

#include <layout/ProjectFiles.h>

#include "SoakRun.h"

// An exception nothing expected ends the run through std::terminate, which names it.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    soak::SoakOptions options;
    const auto files = sim::ProjectFiles::besideThisProgram();
    options.extensionLibrary = files.extensionLibrary;
    options.assetsFolder = files.assetsFolder;

    CLI::App app{"Plays random days on the simulated phone and checks the invariants after every step."};
    app.add_option("--seed", options.seed, "the seed of the events (default: a new one, printed)");
    // At most a century: long enough for any soak, short enough to say in a message.
    app.add_option("--days", options.days, "virtual days to play (default 30)")
        ->check(CLI::Validator(
            [](std::string& text) {
                double days = 0;
                const bool read = CLI::detail::lexical_cast(text, days);
                return read && days > 0 && days <= 36500 ? std::string() : "must be more than 0 and at most 36500, got " + text;
            },
            "DAYS in (0, 36500]"));
    app.add_flag("--trace", options.trace, "print every step");
    app.add_option("--extension", options.extensionLibrary, "the extension library to load")->check(CLI::ExistingFile);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2; // --help is no error
    }

    if (app.count("--seed") == 0)
        options.seed = std::random_device{}() % 1000000;
    std::cout << "dw_soak: seed " << options.seed << ", " << options.days << " days\n" << std::flush;
    return soak::SoakRun(options, std::cout).run();
}
