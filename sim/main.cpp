// duskwell: the simulated phone's command. `run` plays scenario files against the SpringBoard
// stand-in with the extension loaded; `commands` lists the scenario language.
#include <unistd.h>

#include <filesystem>
#include <iostream>

// CLI11's string splitting trips GCC 12's null-dereference analysis once inlined here (a false
// positive inside the library's own code).
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>

#include <scenario/Command.h>
#include <scenario/Parser.h>

#include "run/ScenarioRunner.h"

namespace {

std::filesystem::path besideExecutable(const std::filesystem::path& relative, const char* fallback)
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto candidate = exe.parent_path() / relative;
        if (std::filesystem::exists(candidate, ec))
            return candidate;
    }
    return fallback;
}

int runScenarios(const std::vector<std::string>& files, const sim::RunOptions& options)
{
    std::vector<scenario::Scenario> parsed;
    bool malformed = false;
    for (const auto& f : files) {
        auto result = scenario::parseScenarioFile(f);
        if (!result.ok()) {
            std::cerr << result.report();
            malformed = true;
        } else {
            parsed.push_back(std::move(*result.scenario));
        }
    }
    if (malformed)
        return 2; // nothing runs when any file is malformed
    unsigned failed = 0;
    for (const auto& s : parsed) {
        sim::ScenarioRunner runner(s, options, std::cout, std::cerr);
        if (runner.run() != 0)
            ++failed;
    }
    if (parsed.size() > 1)
        std::cout << parsed.size() - failed << " passed, " << failed << " failed\n";
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"duskwell: a simulated phone with the nightstand extension"};
    app.set_version_flag("--version", std::string("duskwell ") + DUSKWELL_VERSION);
    app.require_subcommand(1);

    std::vector<std::string> files;
    std::string device;
    bool quiet = false, json = false;
    auto* run = app.add_subcommand("run", "play scenario files (exit 0: every expectation held, 1: one failed, 2: a file is malformed)");
    run->add_option("files", files, "scenario files")->required()->check(CLI::ExistingFile);
    run->add_option("--device", device, "device folder to use and keep (default: a fresh temporary one)");
    run->add_flag("--quiet", quiet, "print only failures, not the trace of the run");
    run->add_flag("--json", json, "print the trace as JSON lines");

    auto* commands = app.add_subcommand("commands", "list the scenario language's commands");

    CLI11_PARSE(app, argc, argv);

    if (*commands) {
        std::cout << scenario::commandReference();
        return 0;
    }
    sim::RunOptions options;
    if (!device.empty())
        options.deviceFolder = device;
    options.trace = quiet ? sim::TraceFormat::None : json ? sim::TraceFormat::Json : sim::TraceFormat::Text;
    options.extensionLibrary = besideExecutable("../lib/libDuskwell.so", DUSKWELL_EXTENSION_PATH);
    options.assetsFolder = DUSKWELL_ASSETS_DIR;
    return runScenarios(files, options);
}
