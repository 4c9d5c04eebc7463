// duskwell: the simulated phone's command. `run` plays scenario files against the SpringBoard
// stand-in with the extension loaded; `commands` lists the scenario language; `serve` shows a
// live phone in a browser.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>

// CLI11's string splitting trips GCC 12's null-dereference analysis once inlined here (a false
// positive inside the library's own code).
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include <layout/ProjectFiles.h>
#include <pictures/FrameRecorder.h>
#include <report/NightRecorder.h>
#include <report/ReportFiles.h>
#include <run/InspectorRoots.h>
#include <run/ScenarioRunner.h>
#include <scenario/Command.h>
#include <scenario/Parser.h>
#include <serve/ServeCommand.h>
#include <settings/InstallCommand.h>
#include <settings/SettingsCommand.h>
#include <settings/SpringBoardCommand.h>

namespace {

// CLI::Range for a number that must also be finite: the range alone lets "nan" through, as no
// comparison with it is true.
CLI::Validator finiteIn(double lowest, double highest)
{
    // The range is kept whole, so the new validator reuses both its test and its description, and
    // the help text still shows the limits.
    CLI::Validator range = CLI::Range(lowest, highest);
    return CLI::Validator(
        [range](std::string& text) {
            // A validator answers an empty string to accept and a message to refuse. Text that is
            // no number fails the cast and goes on to the range, which words that refusal. "nan"
            // casts and is stopped here. With limits 0.01 and 100, "5" passes both tests and "200"
            // is refused by the range.
            double value = 0;
            if (CLI::detail::lexical_cast(text, value) && !std::isfinite(value))
                return "Value " + text + " is not a finite number";
            return range(text);
        },
        range.get_description());
}

// The stem drops both the folder and the last extension, so the scenario "nights/rain.txt" with
// the suffix ".sheet.png" and the folder "out" gives "out/rain.sheet.png".
std::filesystem::path outFileOf(const std::string& outDir, const std::string& fileName, const char* suffix)
{
    return std::filesystem::path(outDir) / (std::filesystem::path(fileName).stem().string() + suffix);
}

// What a run of several files says between and after the runs: text lines, JSON lines in the
// trace's own shape, or nothing under --quiet.
class RunReport {
public:
    RunReport(sim::TraceFormat format, std::ostream& out) : m_format(format), m_out(out) {}
    // `extra` is taken by value because the JSON branch adds to it. Its figures reach JSON output
    // alone: text output drops them, so anything a reader of the text needs must be in `message`
    // as well.
    void say(const std::string& category, const std::string& message, nlohmann::json extra = nlohmann::json::object())
    {
        if (m_format == sim::TraceFormat::None)
            return;
        if (m_format == sim::TraceFormat::Json) {
            // These two are set last, so they replace a "category" or "message" already in
            // `extra`.
            extra["category"] = category;
            extra["message"] = message;
            m_out << extra.dump() << "\n";
        } else {
            // The "file" category gets a heading mark to set one run's trace off from the next;
            // other categories print their message as it is.
            m_out << (category == "file" ? "== " : "") << message << "\n";
        }
    }

private:
    sim::TraceFormat m_format;
    // Held by reference, so the stream must outlive the report. runScenarios passes std::cout,
    // which the runners write to as well, so headers and traces come out in one order.
    std::ostream& m_out;
};

// Every picture a run would write, checked before anything runs: the message names the option.
int checkOutputs(const std::vector<scenario::Scenario>& parsed, const sim::RunOptions& options, const std::string& outDir,
                 const sim::report::ReportFiles& report)
{
    // Each call is given the outputs of a single option, since the recorder's message does not
    // have to say which option asked for the path; the name is put in front here.
    auto check = [](const char* option, const sim::FrameRecorderOptions& outputs) {
        const platform::Status writable = sim::FrameRecorder::checkOutputs(outputs);
        if (!writable)
            std::cerr << "duskwell: " << option << ": " << writable.error().message << "\n";
        return writable.ok();
    };
    // `&=` evaluates its right side even when `ok` is already false, so one call reports every
    // output that cannot be written. Changing it to `&&` would stop at the first.
    bool ok = true;
    sim::FrameRecorderOptions one;
    one.framesFolder = options.framesFolder;
    ok &= check("--frames", one);
    // Cleared before each check; otherwise the frames folder would be checked a second time and
    // its failure blamed on --sheet.
    one = {};
    one.sheet = options.sheet;
    ok &= check("--sheet", one);
    one = {};
    one.gif = options.gif;
    ok &= check("--gif", one);
    auto checkReport = [](const char* option, const std::optional<std::filesystem::path>& path) {
        // An option that was not given has nothing to check and counts as writable.
        if (!path)
            return true;
        const platform::Status writable = sim::report::ReportFiles::check(*path);
        if (!writable)
            std::cerr << "duskwell: " << option << ": " << writable.error().message << "\n";
        return writable.ok();
    };
    ok &= checkReport("--report", report.page);
    ok &= checkReport("--report-json", report.json);
    if (!outDir.empty()) {
        std::error_code ec;
        // The error code keeps this from throwing. Success is judged by whether the folder is
        // there afterwards, so one that already existed is accepted, and `ec` serves only to word
        // the message.
        std::filesystem::create_directories(outDir, ec);
        if (!std::filesystem::is_directory(outDir)) {
            std::cerr << "duskwell: --out: cannot make the folder " << outDir << ": " << (ec ? ec.message() : "not a folder") << "\n";
            // Returns at once, unlike the checks above, because without the folder each file below
            // would fail for the same reason.
            return 2;
        }
        // The names are derived with outFileOf just as runScenarios derives them before each run.
        // The two places must agree, or a run would write to a path that was never checked.
        for (const auto& s : parsed) {
            one = {};
            one.sheet = outFileOf(outDir, s.fileName, ".sheet.png");
            one.gif = outFileOf(outDir, s.fileName, ".gif");
            ok &= check("--out", one);
            ok &= checkReport("--out", outFileOf(outDir, s.fileName, ".report.html"));
        }
    }
    // 2 is also what runScenarios answers for a malformed file: the command was refused and no
    // scenario ran. 1 is kept for a scenario that ran and failed.
    return ok ? 0 : 2;
}

// The night report of one run, when one is asked for: written after the run, whole or not at all.
struct ReportRequest {
    // Both paths are optional. main fills them from --report and --report-json, and --out gives
    // each run a page of its own.
    sim::report::ReportFiles files;
    double scale = 1;
};

// Works in three stages: parse every file, check every output, then run the scenarios in the order
// given. The exit code is 2 when something is malformed or cannot be written, otherwise 1 when a
// run failed, otherwise 0.
int runScenarios(const std::vector<std::string>& files, const sim::RunOptions& baseOptions, const std::string& outDir,
                 const ReportRequest& reportRequest)
{
    std::vector<scenario::Scenario> parsed;
    bool malformed = false;
    scenario::ParseOptions checks;
    // With this the parser can refuse a scenario for a bad inspector path up front, rather than
    // the run stumbling on it halfway.
    checks.checkPath = sim::checkInspectorPath;
    checks.checkSources = true;
    // A malformed file does not end the loop, so the errors of all files are printed in one go.
    for (const auto& f : files) {
        auto result = scenario::parseScenarioFile(f, checks);
        if (!result.ok()) {
            std::cerr << result.report();
            malformed = true;
        } else {
            parsed.push_back(std::move(*result.scenario));
        }
    }
    if (malformed)
        return 2; // nothing runs when any file is malformed
    if (int refused = checkOutputs(parsed, baseOptions, outDir, reportRequest.files))
        return refused;
    RunReport report(baseOptions.trace, std::cout);
    unsigned failed = 0;
    // Holds the exit code itself, 0 or 2, not a count.
    int unwritten = 0;
    for (const auto& s : parsed) {
        // A fresh copy for each run. Paths and the observer set below belong to this scenario;
        // written into the shared options they would carry over, leaving the next run with a
        // pointer to a recorder that is gone.
        sim::RunOptions options = baseOptions;
        sim::report::ReportFiles reportFiles = reportRequest.files;
        // --out takes precedence: it replaces paths given with --sheet, --gif and --report. The
        // frames folder and the report's JSON path are left as they were given.
        if (!outDir.empty()) {
            options.sheet = outFileOf(outDir, s.fileName, ".sheet.png");
            options.gif = outFileOf(outDir, s.fileName, ".gif");
            reportFiles.page = outFileOf(outDir, s.fileName, ".report.html");
        }
        // Declared before the runner, so it is destroyed after it. The runner's options hold a
        // bare pointer to this recorder, and moving the declaration below the runner would turn
        // that order round.
        std::unique_ptr<sim::report::NightRecorder> night;
        if (reportFiles.wanted()) {
            sim::report::NightRecorderOptions nightOptions;
            nightOptions.scale = reportRequest.scale;
            night = std::make_unique<sim::report::NightRecorder>(std::filesystem::path(s.fileName).filename().string(), nightOptions);
            options.observer = night.get();
        }
        // Each run's times start again at 0; the header says where.
        if (parsed.size() > 1)
            report.say("file", s.fileName, {{"time", 0}});
        sim::ScenarioRunner runner(s, options, std::cout, std::cerr);
        // A failed run is counted and the loop goes on, so one failure does not keep later
        // scenarios from playing.
        if (runner.run() != 0)
            ++failed;
        // The report is taken once the run has ended, and for failed runs too. When it cannot be
        // written the remaining scenarios still play, and the failure shows in the exit code.
        if (night) {
            if (const platform::Status written = reportFiles.write(night->report()); !written) {
                std::cerr << "duskwell: " << (outDir.empty() ? "--report" : "--out") << ": " << written.error().message << "\n";
                unwritten = 2;
            }
        }
    }
    // Each run adds at most one to `failed`, so this unsigned subtraction cannot wrap. Three
    // scenarios with one failure give "2 passed, 1 failed".
    const auto passed = parsed.size() - failed;
    report.say("summary", std::to_string(passed) + " passed, " + std::to_string(failed) + " failed",
               {{"passed", passed}, {"failed", failed}});
    if (!outDir.empty())
        report.say("pictures", "pictures and night reports of the runs are in " + std::filesystem::absolute(outDir).string());
    // Outranks a failed expectation: with one failed scenario and one unwritten report the command
    // answers 2, not 1.
    if (unwritten)
        return unwritten;
    return failed ? 1 : 0;
}

// `settings set KEY VALUE` takes whatever follows the key as its value, also when it starts with
// a dash ("-0.5", "-inf"): the pane, not the argument parser, says whether it takes it. Such a
// value is handed to the parser as `--value=VALUE`, so it is not read as an option.
std::vector<std::string> withSettingValueMarked(int argc, char** argv)
{
    // Works on a copy and leaves argv as it was. `settings set KEY -0.5` becomes `settings set KEY
    // --value=-0.5`; a command line of another shape comes back unchanged.
    std::vector<std::string> args(argv, argv + argc);
    if (args.size() < 2 || args[1] != "settings")
        return args;
    size_t i = 2;
    // The device option may stand before `set`, before the key or before the value, so it is
    // stepped over at each of these places: two arguments for `--device DIR`, one for
    // `--device=DIR`. When `--device` comes last, `i` ends up past the end, which is why every
    // later access compares it with the size first.
    auto skipDevice = [&] {
        while (i < args.size() && (args[i] == "--device" || args[i].starts_with("--device=")))
            i += args[i] == "--device" ? 2 : 1;
    };
    skipDevice();
    if (i >= args.size() || args[i] != "set")
        return args;
    ++i;
    skipDevice();
    if (i >= args.size() || args[i].starts_with("-"))
        return args; // no key: the parser says so
    ++i;
    skipDevice();
    // A lone "-" is left as it is, and so are the help flags and "--", which keep their usual
    // meaning for the parser. "true" or "0.5" has no dash and needs no mark.
    if (i < args.size() && args[i].size() > 1 && args[i][0] == '-' && args[i] != "--help" && args[i] != "-h" && args[i] != "--")
        args[i] = "--value=" + args[i];
    return args;
}

} // namespace

// An exception nothing expected ends the command through std::terminate, which names it.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    CLI::App app{"duskwell: a simulated phone with the nightstand extension"};
    app.set_version_flag("--version", std::string("duskwell ") + DUSKWELL_VERSION);
    app.require_subcommand(1);
    // Without a command the parser cannot say more than what was wrong: show the commands too.
    app.failure_message([argc, argv](const CLI::App* top, const CLI::Error& e) {
        // Once a command was recognised, the error concerns its own arguments and a short hint is
        // enough. The full help is for when no command was found.
        if (!top->get_subcommands().empty())
            return std::string(e.what()) + "\nRun with --help for more information.\n";
        // A first argument without a dash was meant as a command, so `duskwell rnu a.txt` answers
        // that "rnu" is unknown, which says more than the parser's own text.
        const bool named = argc > 1 && argv[1][0] != '-';
        return (named ? "unknown command \"" + std::string(argv[1]) + "\"" : std::string(e.what())) + "\n" + top->help();
    });

    // The parser keeps references to these variables and to those declared further down, and fills
    // them while parsing. They must therefore live in main itself, not in an inner block.
    std::vector<std::string> files;
    std::string device;
    bool quiet = false, json = false;
    auto* run = app.add_subcommand("run", "play scenario files (exit 0: every expectation held, 1: one failed, 2: a file is malformed)");
    run->add_option("files", files, "scenario files")->required()->check(CLI::ExistingFile);
    run->add_option("--device", device, "device folder to use and keep (default: a fresh temporary one)");
    run->add_flag("--quiet", quiet, "print only failures, not the trace of the run");
    run->add_flag("--json", json, "print the trace as JSON lines");
    std::string framesDir, sheet, gif, outDir;
    // Set before the option is added, because capture_default_str reads the variable at that
    // moment to show the default in the help.
    double fps = 5;
    run->add_option("--frames", framesDir, "write a numbered PNG per frame into this folder");
    run->add_option("--fps", fps, "frames per second of virtual time for --frames, --sheet, --gif and --out")
        ->check(finiteIn(0.01, 100.0))
        ->capture_default_str();
    run->add_option("--sheet", sheet, "write a contact sheet of the run (one scenario)");
    run->add_option("--gif", gif, "write an animated GIF of the run (one scenario)");
    run->add_option("--out", outDir, "write NAME.sheet.png, NAME.gif and NAME.report.html of every scenario into this folder");
    ReportRequest reportRequest;
    std::string reportPage, reportJson;
    run->add_option("--report", reportPage, "write the night report of the run as a self-contained page (one scenario)");
    run->add_option("--report-json", reportJson, "write the night report's figures as JSON (one scenario)");
    run->add_option("--report-scale", reportRequest.scale, "pixels per point of the frames the report measures")
        ->check(finiteIn(0.25, 4.0))
        ->capture_default_str();

    auto* commands = app.add_subcommand("commands", "list the scenario language's commands");

    // The Settings app stand-in: one command on the pane of a device.
    sim::SettingsRequest settingsRequest;
    auto* settings = app.add_subcommand("settings", "the Settings app on a device: show, get, set, respring or render the pane "
                                                    "(exit 2: a refused key, value or device folder; 1: a broken pane)");
    settings->add_option("--device", settingsRequest.device, "device folder with the pane installed")->required();
    settings->fallthrough(); // `settings show --device DIR` as well as `settings --device DIR show`
    settings->require_subcommand(1);
    settings->add_subcommand("show", "print every section and control with its value");
    // `get` and `set` both store their key here. They cannot clash, since exactly one subcommand
    // of `settings` is accepted.
    std::string settingsKey, settingsPicture;
    settings->add_subcommand("get", "print the value a key's control shows")->add_option("KEY", settingsKey)->required();
    auto* settingsSet = settings->add_subcommand("set", "set KEY VALUE: change a key through its control, as a tap or a slide "
                                                        "would; VALUE is true or false, a number or #rrggbb");
    settingsSet->add_option("KEY", settingsKey)->required();
    std::string settingsValue;
    // Not marked as required, because a value starting with a dash arrives through --value instead
    // and leaves this one empty. That one of the two was given is checked after parsing.
    auto* valueOption = settingsSet->add_option("VALUE", settingsValue, "true or false, a number (negative ones too), #rrggbb");
    // Both options write the same string, so later code need not know which way the value came.
    // The empty group keeps this one out of the help, and the exclusion refuses a command line
    // that uses both.
    auto* dashedValue = settingsSet->add_option("--value", settingsValue)->group("");
    valueOption->excludes(dashedValue);
    settings->add_subcommand("respring", "tap the Respring link");
    settings->add_subcommand("render", "write a PNG of the pane")->add_option("FILE", settingsPicture)->required();

    std::string springboardDevice, installDevice;
    auto* springboard = app.add_subcommand("springboard", "run SpringBoard with the extension on a device in wall-clock time, "
                                                          "restarting on a respring, until a signal");
    springboard->add_option("--device", springboardDevice, "device folder (see install)")->required();
    bool springboardStatus = false;
    springboard->add_flag("--status", springboardStatus,
                          "print the device's SpringBoard status instead (exit 0: one runs, 1: none does)");
    auto* install = app.add_subcommand("install", "lay the extension, its bolt images and the settings pane out in a device folder");
    install->add_option("--device", installDevice, "device folder (made when missing)")->required();

    sim::serve::ServeOptions serveOptions;
    std::string serveDevice;
    auto* serve = app.add_subcommand("serve", "run the phone in wall-clock time and show it in a browser");
    serve->add_option("--device", serveDevice, "device folder to use and keep (default: a fresh temporary one)");
    serve->add_option("--port", serveOptions.port, "port to listen on (0: any free one)")->check(CLI::Range(0, 65535))->capture_default_str();
    serve->add_option("--address", serveOptions.address, "address to listen on; anything but loopback lets others drive the phone")->capture_default_str();
    serve->add_option("--scale", serveOptions.phone.scale, "frame pixels per screen point (the nearest whole part of the screen's own)")->check(finiteIn(0.25, 3.0))->capture_default_str();
    serve->add_option("--timezone", serveOptions.phone.timeZone, "the phone's time zone")->capture_default_str();
    std::string servePane; // the settings pane's own process, started by serve itself
    serve->add_option("--pane-process", servePane)->group("");
    std::string serveScenario, serveRecord, servePlayer; // the player process, started by serve itself
    // These defaults are not shown in the help, as the options that set them are hidden; they
    // count only together with --player-process.
    int playerChannels = 0, playerReduction = 1;
    auto* scenarioOption = serve->add_option("--scenario", serveScenario, "play this scenario in virtual time instead of the live phone "
                                                                          "(exit 2: it is malformed)")
                               ->check(CLI::ExistingFile);
    auto* recordOption = serve->add_option("--record", serveRecord, "record the session from the start and write it as a scenario "
                                                                    "to this file when the server stops");
    // Refused while parsing, so at most one of the two is set by the time the serve options are
    // filled.
    scenarioOption->excludes(recordOption);
    serve->add_option("--player-process", servePlayer)->group("");
    serve->add_option("--player-channels", playerChannels)->group("");
    serve->add_option("--player-reduction", playerReduction)->group("");

    {
        // `marked` points into the strings of `args`, so `args` must neither change nor go away
        // until the parse is over. The parsed values are copied into main's variables, and the
        // block can then end.
        std::vector<std::string> args = withSettingValueMarked(argc, argv);
        std::vector<char*> marked;
        for (auto& a : args)
            marked.push_back(a.data());
        // Counted before the closing null is added: as with argv itself, the null follows the last
        // argument and is not one of them.
        int markedCount = static_cast<int>(marked.size());
        marked.push_back(nullptr);
        // On a parse error, and for --help and --version, this macro prints what is due and
        // returns from main, so the code below sees a complete command line.
        CLI11_PARSE(app, markedCount, marked.data());
    }

    // A subcommand converts to true when it was given on the command line. This one needs no
    // project files and is answered before they are looked up.
    if (*commands) {
        std::cout << scenario::commandReference();
        return 0;
    }
    // Found beside this program, in the build tree as under an install prefix.
    const auto project = sim::ProjectFiles::besideThisProgram();
    if (*settings) {
        // One subcommand is required, so the loop runs once and takes its name.
        for (auto* sub : settings->get_subcommands())
            settingsRequest.command = sub->get_name();
        // The order matters: the key goes in first and the value after it, so `set` passes two
        // arguments and `get` one.
        if (settingsRequest.command == "get" || settingsRequest.command == "set")
            settingsRequest.arguments.push_back(settingsKey);
        if (settingsRequest.command == "set") {
            // Counts how often the options were given instead of testing the text, so an empty
            // value is not mistaken for a missing one. app.exit reports it in the same form as the
            // parser's own errors.
            if (valueOption->count() + dashedValue->count() == 0)
                return app.exit(CLI::RequiredError("VALUE"));
            settingsRequest.arguments.push_back(settingsValue);
        }
        if (settingsRequest.command == "render")
            settingsRequest.arguments.push_back(settingsPicture);
        return sim::SettingsCommand(settingsRequest, std::cout, std::cerr).run();
    }
    // Must come before the branch below, which would otherwise run SpringBoard when its status was
    // asked for.
    if (*springboard && springboardStatus)
        return sim::SpringBoardCommand::printStatus(springboardDevice, std::cout, std::cerr);
    if (*springboard)
        return sim::SpringBoardCommand(springboardDevice, std::vector<std::string>(argv, argv + argc), std::cout, std::cerr).run();
    if (*install)
        return sim::InstallCommand::run(installDevice, project, std::cout, std::cerr);
    if (*serve) {
        // The two internal process modes are decided first and return at once, so none of the
        // checks and options below apply to them.
        if (!servePane.empty())
            return sim::serve::ServeCommand::runPaneProcess(servePane);
        if (!servePlayer.empty())
            return sim::serve::ServeCommand::runPlayerProcess(servePlayer, playerChannels, playerReduction);
        if (!serveScenario.empty()) {
            // The device is refused aloud rather than ignored, as the user would expect that
            // folder to be used and kept.
            if (!serveDevice.empty()) {
                std::cerr << "duskwell serve: --scenario makes its own device; --device does not go with it\n";
                return 2;
            }
            serveOptions.scenario = serveScenario;
        }
        if (!serveRecord.empty())
            serveOptions.record = serveRecord;
        if (!serveDevice.empty())
            serveOptions.phone.deviceFolder = serveDevice;
        serveOptions.phone.files = project;
        return sim::serve::ServeCommand::run(serveOptions, std::cout, std::cerr);
    }
    // Exactly one command is required and each of the others has returned by now, so what remains
    // is `run`.
    sim::RunOptions options;
    if (!device.empty())
        options.deviceFolder = device;
    // --quiet wins when both flags are given.
    options.trace = quiet ? sim::TraceFormat::None : json ? sim::TraceFormat::Json : sim::TraceFormat::Text;
    options.extensionLibrary = project.extensionLibrary;
    options.assetsFolder = project.assetsFolder;
    options.paneBundle = project.paneBundle;
    options.paneEntry = project.paneEntry;
    options.fps = fps;
    // An empty string means the option was not given, and the field then keeps its default.
    if (!framesDir.empty()) options.framesFolder = framesDir;
    if (!sheet.empty()) options.sheet = sheet;
    if (!gif.empty()) options.gif = gif;
    // Each of these options names a single place, which a second scenario would write over. --out
    // avoids that by deriving the names from each scenario's file.
    if ((!sheet.empty() || !gif.empty() || !framesDir.empty() || !reportPage.empty() || !reportJson.empty()) && files.size() > 1) {
        std::cerr << "duskwell: --frames, --sheet, --gif, --report and --report-json take one scenario; use --out for several\n";
        return 2;
    }
    // Just the paths are copied here; the parser has already written the scale into the request.
    if (!reportPage.empty()) reportRequest.files.page = reportPage;
    if (!reportJson.empty()) reportRequest.files.json = reportJson;
    return runScenarios(files, options, outDir, reportRequest);
}
