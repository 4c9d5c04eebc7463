// duskwell: the simulated phone's command. `run` plays scenario files against the SpringBoard
// stand-in with the extension loaded; `commands` lists the scenario language; `serve` shows a
// live phone in a browser.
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
#include "settings/InstallCommand.h"
#include "settings/SettingsCommand.h"
#include "settings/SpringBoardCommand.h"
#include "serve/ServeCommand.h"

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

int runScenarios(const std::vector<std::string>& files, const sim::RunOptions& baseOptions, const std::string& outDir)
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
    if (!outDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(outDir, ec);
        if (ec) {
            std::cerr << "duskwell: cannot make the folder " << outDir << ": " << ec.message() << "\n";
            return 1;
        }
    }
    for (const auto& s : parsed) {
        sim::RunOptions options = baseOptions;
        if (!outDir.empty()) {
            auto stem = std::filesystem::path(s.fileName).stem().string();
            options.sheet = std::filesystem::path(outDir) / (stem + ".sheet.png");
            options.gif = std::filesystem::path(outDir) / (stem + ".gif");
        }
        sim::ScenarioRunner runner(s, options, std::cout, std::cerr);
        if (runner.run() != 0)
            ++failed;
    }
    if (parsed.size() > 1)
        std::cout << parsed.size() - failed << " passed, " << failed << " failed\n";
    if (!outDir.empty())
        std::cout << "pictures of the runs are in " << std::filesystem::absolute(outDir).string() << "\n";
    return failed ? 1 : 0;
}

} // namespace

// An exception nothing expected ends the command through std::terminate, which names it.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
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
    std::string framesDir, sheet, gif, outDir;
    double fps = 5;
    run->add_option("--frames", framesDir, "write a numbered PNG per frame into this folder");
    run->add_option("--fps", fps, "frames per second of virtual time for --frames, --sheet, --gif and --out")
        ->check(CLI::Range(0.01, 100.0))->capture_default_str();
    run->add_option("--sheet", sheet, "write a contact sheet of the run (one scenario)");
    run->add_option("--gif", gif, "write an animated GIF of the run (one scenario)");
    run->add_option("--out", outDir, "write NAME.sheet.png and NAME.gif of every scenario into this folder");

    auto* commands = app.add_subcommand("commands", "list the scenario language's commands");

    // The Settings app stand-in: one command on the pane of a device.
    sim::SettingsRequest settingsRequest;
    auto* settings = app.add_subcommand("settings", "the Settings app on a device: show, get, set, respring or render the pane "
                                                    "(exit 2: a refused key, value or device folder; 1: a broken pane)");
    settings->add_option("--device", settingsRequest.device, "device folder with the pane installed")->required();
    settings->require_subcommand(1);
    settings->add_subcommand("show", "print every section and control with its value");
    std::string settingsKey, settingsValue, settingsPicture;
    settings->add_subcommand("get", "print the value a key's control shows")->add_option("KEY", settingsKey)->required();
    auto* settingsSet = settings->add_subcommand("set", "change a key through its control, as a tap or a slide would");
    settingsSet->add_option("KEY", settingsKey)->required();
    settingsSet->add_option("VALUE", settingsValue, "true or false, a number, #rrggbb")->required();
    settings->add_subcommand("respring", "tap the Respring link");
    settings->add_subcommand("render", "write a PNG of the pane")->add_option("FILE", settingsPicture)->required();

    std::string springboardDevice, installDevice;
    auto* springboard = app.add_subcommand("springboard", "run SpringBoard with the extension on a device in wall-clock time, "
                                                          "restarting on a respring, until a signal");
    springboard->add_option("--device", springboardDevice, "device folder (see install)")->required();
    auto* install = app.add_subcommand("install", "lay the extension, its bolt images and the settings pane out in a device folder");
    install->add_option("--device", installDevice, "device folder (made when missing)")->required();

    sim::serve::ServeOptions serveOptions;
    std::string serveDevice;
    auto* serve = app.add_subcommand("serve", "run the phone in wall-clock time and show it in a browser");
    serve->add_option("--device", serveDevice, "device folder to use and keep (default: a fresh temporary one)");
    serve->add_option("--port", serveOptions.port, "port to listen on (0: any free one)")->check(CLI::Range(0, 65535))->capture_default_str();
    serve->add_option("--address", serveOptions.address, "address to listen on; anything but loopback lets others drive the phone")->capture_default_str();
    serve->add_option("--scale", serveOptions.phone.scale, "frame pixels per screen point (the nearest whole part of the screen's own)")->check(CLI::Range(0.25, 3.0))->capture_default_str();
    serve->add_option("--timezone", serveOptions.phone.timeZone, "the phone's time zone")->capture_default_str();
    std::string servePane; // the settings pane's own process, started by serve itself
    serve->add_option("--pane-process", servePane)->group("");

    CLI11_PARSE(app, argc, argv);

    if (*commands) {
        std::cout << scenario::commandReference();
        return 0;
    }
    const sim::ProjectFiles project{besideExecutable("../lib/libDuskwell.so", DUSKWELL_EXTENSION_PATH), DUSKWELL_ASSETS_DIR,
                                    besideExecutable("../lib/DuskwellPrefs.bundle", DUSKWELL_PANE_BUNDLE),
                                    besideExecutable("../lib/DuskwellPrefs.plist", DUSKWELL_PANE_ENTRY)};
    if (*settings) {
        for (auto* sub : settings->get_subcommands())
            settingsRequest.command = sub->get_name();
        if (settingsRequest.command == "get" || settingsRequest.command == "set")
            settingsRequest.arguments.push_back(settingsKey);
        if (settingsRequest.command == "set")
            settingsRequest.arguments.push_back(settingsValue);
        if (settingsRequest.command == "render")
            settingsRequest.arguments.push_back(settingsPicture);
        return sim::SettingsCommand(settingsRequest, std::cout, std::cerr).run();
    }
    if (*springboard)
        return sim::SpringBoardCommand(springboardDevice, std::vector<std::string>(argv, argv + argc), std::cout, std::cerr).run();
    if (*install)
        return sim::InstallCommand::run(installDevice, project, std::cout, std::cerr);
    if (*serve) {
        if (!servePane.empty())
            return sim::serve::ServeCommand::runPaneProcess(servePane);
        if (!serveDevice.empty())
            serveOptions.phone.deviceFolder = serveDevice;
        serveOptions.phone.files = project;
        return sim::serve::ServeCommand::run(serveOptions, std::cout, std::cerr);
    }
    sim::RunOptions options;
    if (!device.empty())
        options.deviceFolder = device;
    options.trace = quiet ? sim::TraceFormat::None : json ? sim::TraceFormat::Json : sim::TraceFormat::Text;
    options.extensionLibrary = besideExecutable("../lib/libDuskwell.so", DUSKWELL_EXTENSION_PATH);
    options.assetsFolder = DUSKWELL_ASSETS_DIR;
    options.paneBundle = project.paneBundle;
    options.paneEntry = project.paneEntry;
    options.fps = fps;
    if (!framesDir.empty()) options.framesFolder = framesDir;
    if (!sheet.empty()) options.sheet = sheet;
    if (!gif.empty()) options.gif = gif;
    if ((!sheet.empty() || !gif.empty() || !framesDir.empty()) && files.size() > 1) {
        std::cerr << "duskwell: --frames, --sheet and --gif take one scenario; use --out for several\n";
        return 2;
    }
    return runScenarios(files, options, outDir);
}
