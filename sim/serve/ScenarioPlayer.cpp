/*
 * Plays a scenario through once and leaves forked copies of the playing process behind as
 * checkpoints, so that a later moment can be shown without playing from the start. runProcess()
 * parses the scenario and forks lead(), which forks checkpoints at chosen stops and then writes
 * the timeline on channel 0. A checkpoint waits on its own channel; on "fork" it starts a worker,
 * which plays on and answers "advance" commands. Fork brings the memory back and a snapshot brings
 * back the device's var folder, which they all share. The channels must already be open, from
 * descriptor 3 on.
 */
#include "ScenarioPlayer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include <foundation/TemporaryFolder.h>
#include <layout/ProjectFiles.h>
#include <render/BoxBlur.h>
#include <render/PngEncoder.h>
#include <render/Renderer.h>
#include <run/InspectorRoots.h>
#include <run/ScenarioRunner.h>
#include <scenario/Command.h>
#include <scenario/Parser.h>

#include "Base64.h"
#include "LineChannel.h"
#include "StateReadout.h"

namespace sim::serve {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Channel 0 is descriptor 3; checkpoint k has descriptor 4 + k.
constexpr int kFirstChannel = 3;
// The first play stops at least this often (seconds of virtual time), so that a long stretch
// without steps still gets checkpoints.
constexpr double kChunk = 300; // divides kCheckpointStride
constexpr size_t kMaxTraceLines = 20000;

struct Places {
    fs::path device, snapshots;
};

// Replaces the target rather than merging into it, so files made since the copy disappear. A
// missing source leaves no target, and errors are dropped.
void copyTree(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::remove_all(to, ec);
    if (fs::exists(from, ec))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
}

// A checkpoint's device: what the world wrote into /var (preferences, caches) since boot. The
// rest of the folder is laid out before boot and never changes.
void keepVar(const Places& places, int k) { copyTree(places.device / "var", places.snapshots / std::to_string(k)); }
void restoreVar(const Places& places, int k) { copyTree(places.snapshots / std::to_string(k), places.device / "var"); }

// Errors go into the reply instead of being thrown, beside whatever was gathered by then: if only
// the picture fails, the state is still there.
nlohmann::json frameAndState(ScenarioRunner& runner, int reduction)
{
    nlohmann::json reply{{"position", runner.position()}, {"interrupted", runner.interrupted()}};
    try {
        reply["state"] = StateReadout().read(1);
        render::Surface picture = render::Renderer().renderScreen();
        if (reduction > 1)
            picture = render::BoxBlur::downsample(picture.get(), 0, 0, picture.width(), picture.height(), reduction);
        auto png = render::PngEncoder::encode(picture.get(), render::PngEncoder::Effort::Fastest);
        if (!png)
            throw std::runtime_error(png.error().message);
        reply["frame"] = Base64::encode(*png);
    } catch (const std::exception& e) {
        reply["error"] = std::string("the frame could not be drawn: ") + e.what();
    }
    return reply;
}

// Serves one forked copy until "quit" or the end of the channel; other unknown lines are skipped.
// It leaves with _exit, so that exit handlers and stream buffers copied by the fork do not run or
// get written a second time.
[[noreturn]] void work(LineChannel& channel, ScenarioRunner& runner, int reduction)
{
    for (;;) {
        auto command = channel.readCommand();
        if (!command || *command == "quit")
            _exit(0);
        if (!command->starts_with("advance "))
            continue;
        // Skips the 8 characters of "advance ", so "advance 12.5" gives 12.5.
        const double time = std::strtod(command->c_str() + 8, nullptr);
        nlohmann::json reply;
        // A play only moves forward, so an earlier time needs a new worker from a checkpoint; the
        // position tells the asker where this one stands.
        if (runner.interrupted() || time < runner.position()) {
            reply = {{"error", "behind"}, {"position", runner.position()}, {"interrupted", runner.interrupted()}};
        } else {
            try {
                runner.advanceTo(time);
            } catch (const std::exception& e) {
                reply["error"] = e.what();
            }
            // Done after a failed advance too, to show how far the play got. Equal keys are
            // overwritten, so an error in drawing replaces one from the play.
            reply.update(frameAndState(runner, reduction));
        }
        // Text that is not valid UTF-8 gets replacement characters; by default dump() would throw.
        if (!channel.write(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
            _exit(0);
    }
}

// Holds the play still at one instant. The runner is not advanced in this process, so each worker
// forked from it starts from the same memory, however far the one before it went.
[[noreturn]] void keepCheckpoint(int fd, int k, const Places& places, ScenarioRunner& runner, int reduction)
{
    LineChannel channel(fd);
    for (;;) {
        auto command = channel.readCommand();
        if (!command)
            _exit(0);
        if (*command != "fork")
            continue;
        // The memory here is still as it was, but the files may have been changed by the first
        // play or by a worker. They must match again before the worker starts.
        restoreVar(places, k);
        const pid_t worker = fork();
        if (worker == 0)
            work(channel, runner, reduction);
        if (worker < 0) {
            channel.write(R"({"error":"the checkpoint cannot fork"})");
            continue;
        }
        int status = 0;
        // The worker reads from the same channel, so this process must not read until it has
        // ended; a signal alone does not end the wait.
        while (waitpid(worker, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// The instants the first play stops at: every step's time, and a chunk's end through long
// stretches between; none inside a step that lasts (a drag), which would end the play there.
std::vector<double> stops(const scenario::Scenario& s, double end)
{
    std::vector<double> candidates;
    double last = 0;
    for (const auto& step : s.steps) {
        // Fills long gaps: a step at 700 after one at 0 gives 300, 600 and 700. A chunk's end that
        // falls on the step itself is not added twice.
        for (double c = last + kChunk; c < step.time; c += kChunk)
            candidates.push_back(c);
        candidates.push_back(step.time);
        last = step.time;
    }
    candidates.push_back(end);
    std::vector<double> out;
    size_t i = 0;
    double lastingEnd = 0; // the latest end of a lasting step begun by the candidate
    for (double t : candidates) {
        // Moves a stop to the end of the lasting steps begun by then, and repeats, as the later
        // time can take in another one. Drags at 10 for 2 seconds and at 11 for 3 move the stop
        // from 10 to 12 and then to 14.
        for (;;) {
            for (; i < s.steps.size() && s.steps[i].time <= t; ++i) {
                const auto* command = scenario::findCommand(s.steps[i].command);
                if (command && command->time == scenario::TimeEffect::Lasts)
                    lastingEnd = std::max(lastingEnd, s.steps[i].time + s.steps[i].args.at(command->timeArg).number().value_or(0));
            }
            if (lastingEnd <= t)
                break;
            t = lastingEnd;
        }
        // Keeps the stops strictly rising: steps at one time, or several moved to the same end,
        // give one stop.
        if (out.empty() || t > out.back())
            out.push_back(t);
    }
    return out;
}

// Joins the parsed steps, the failures and the trace into one JSON object. Failures are matched to
// steps by line number; if the scenario file can no longer be read, a step's text falls back to
// its command.
nlohmann::json timeline(const scenario::Scenario& s, double duration, const std::string& trace, const std::string& errors,
                        const nlohmann::json& checkpoints)
{
    std::vector<std::string> source;
    {
        std::ifstream in(s.fileName);
        for (std::string line; std::getline(in, line);)
            source.push_back(line);
    }
    // "FILE:LINE: message" for every failure, by line.
    std::map<int, std::string> failures;
    std::vector<std::string> general;
    {
        std::istringstream in(errors);
        const std::string prefix = s.fileName + ":";
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(prefix)) {
                // atoi stops at the colon: in "play.txt:12: no view" it reads 12, and the message
                // is "no view".
                const int number = std::atoi(line.c_str() + prefix.size());
                const size_t colon = line.find(": ", prefix.size());
                std::string message = colon == std::string::npos ? line : line.substr(colon + 2);
                // The boot line's failures are also listed as general ones, since they concern the
                // play as a whole.
                if (number == s.bootLine)
                    general.push_back(message);
                auto& kept = failures[number];
                kept += (kept.empty() ? "" : "; ") + message;
            } else if (!line.empty()) {
                general.push_back(line);
            }
        }
    }
    nlohmann::json steps = nlohmann::json::array();
    for (const auto& step : s.steps) {
        nlohmann::json j{{"time", step.time}, {"line", step.line}, {"command", step.command}};
        std::string text = step.line >= 1 && static_cast<size_t>(step.line) <= source.size() ? source[step.line - 1] : step.command;
        j["text"] = text.substr(0, 300);
        // An expect is "held" when no failure names its line; other commands without a failure get
        // no outcome.
        if (auto it = failures.find(step.line); it != failures.end())
            j["outcome"] = "failed", j["message"] = it->second.substr(0, 1000);
        else if (step.command == "expect")
            j["outcome"] = "held";
        steps.push_back(std::move(j));
    }
    nlohmann::json lines = nlohmann::json::array();
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line) && lines.size() < kMaxTraceLines;) {
        // Parsing without exceptions gives a discarded value for a bad line, which is no object
        // and so is left out.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object())
            lines.push_back(std::move(j));
    }
    nlohmann::json out;
    out["file"] = s.fileName;
    out["duration"] = duration;
    out["steps"] = std::move(steps);
    out["trace"] = std::move(lines);
    // At the cap, lines may have been left out, so the trace counts as complete only below it.
    out["traceComplete"] = out["trace"].size() < kMaxTraceLines;
    out["errors"] = general;
    out["checkpoints"] = checkpoints;
    return out;
}

// The first play, in a process of its own (see the header).
[[noreturn]] void lead(const scenario::Scenario& s, const Places& places, int channels, int reduction)
{
    // The parent ignores SIGTERM and a fork inherits that. The default is restored here, for the
    // checkpoints and workers forked later as well, so that the parent's last signal can end them.
    signal(SIGTERM, SIG_DFL);
    const auto project = ProjectFiles::besideThisProgram();
    RunOptions options;
    options.deviceFolder = places.device;
    options.extensionLibrary = project.extensionLibrary;
    options.assetsFolder = project.assetsFolder;
    options.paneBundle = project.paneBundle;
    options.paneEntry = project.paneEntry;
    options.trace = TraceFormat::Json;
    // Kept for the life of the process and of every fork of it, which all end with _exit.
    auto* trace = new std::ostringstream;
    auto* errors = new std::ostringstream;
    auto* runner = new ScenarioRunner(s, options, *trace, *errors);
    LineChannel zero(kFirstChannel);

    // Goes on for a second after the last step's time: 12.5 gives 13.5, and a scenario without
    // steps lasts 1.
    const double duration = (s.steps.empty() ? 0 : s.steps.back().time) + 1.0;
    nlohmann::json checkpoints = nlohmann::json::array();
    auto since = Clock::now();
    // One channel is taken by the timeline, so 5 channels allow at most 4 checkpoints.
    const int most = std::min(ScenarioPlayer::kMaxCheckpoints, channels - 1);
    auto checkpoint = [&] {
        const int k = static_cast<int>(checkpoints.size());
        if (k >= most)
            return;
        // Saved just before the fork, so that files and memory are of the same instant. If the
        // fork fails, k is not used up and the next try writes over this snapshot.
        keepVar(places, k);
        std::cout.flush();
        const pid_t pid = fork();
        if (pid == 0)
            keepCheckpoint(kFirstChannel + 1 + k, k, places, *runner, reduction);
        if (pid > 0)
            checkpoints.push_back({{"time", runner->position()}, {"steps", runner->stepsDone()}});
        since = Clock::now();
    };
    if (runner->start()) {
        // One right after boot, so that moments before the first later checkpoint can be reached
        // too.
        checkpoint();
        for (double t : stops(s, duration)) {
            runner->advanceTo(t);
            if (runner->interrupted())
                break;
            // Another checkpoint is due when playing since the last one took long in real time, or
            // when it lies a stride back in virtual time.
            if (std::chrono::duration<double>(Clock::now() - since).count() >= ScenarioPlayer::kCheckpointCost ||
                (!checkpoints.empty() && runner->position() - checkpoints.back()["time"].get<double>() >= ScenarioPlayer::kCheckpointStride))
                checkpoint();
        }
    }
    // Written even when the boot failed or the play was interrupted, so that the reader gets the
    // errors.
    zero.write(timeline(s, duration, trace->str(), errors->str(), checkpoints).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    _exit(0);
}

// Returns an empty path on failure, which the caller must check.
fs::path temporaryFolder(const char* name)
{
    std::string pattern = (platform::TemporaryFolder::base() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace

// Returns 2 for a scenario that does not parse, before any folder or process is made, and 1 when
// the folders cannot be made.
int ScenarioPlayer::runProcess(const PlayerProcessOptions& options)
{
    // The checkpoints are the first play's children; when it ends they become this process's,
    // which reaps them, and they share its process group, which it ends last.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A group of its own, so that the kill(0, ...) below does not reach the process that started
    // this one.
    setpgid(0, 0);
    signal(SIGTERM, SIG_IGN);
    scenario::ParseOptions checks;
    checks.checkPath = checkInspectorPath;
    checks.checkSources = true;
    auto parsed = scenario::parseScenarioFile(options.scenario, checks);
    if (!parsed.ok()) {
        std::cerr << parsed.report();
        return 2;
    }
    Places places{temporaryFolder("duskwell-play"), temporaryFolder("duskwell-checkpoints")};
    if (places.device.empty() || places.snapshots.empty()) {
        std::cerr << "duskwell serve: cannot make the player's folders in " << platform::TemporaryFolder::base().string() << "\n";
        return 1;
    }
    std::cout.flush();
    std::cerr.flush();
    const pid_t leader = fork();
    if (leader == 0)
        lead(*parsed.scenario, places, options.channels, std::clamp(options.reduction, 1, 16));
    // Channel 0 closes when serve stops (it writes nothing on it): then every checkpoint's
    // channel has closed too, and they end on their own.
    if (leader > 0) {
        LineChannel zero(kFirstChannel);
        while (zero.readCommand()) {
        }
    }
    // The remaining processes get three seconds to end by themselves before the group is
    // signalled.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        const pid_t done = waitpid(-1, nullptr, WNOHANG);
        if (done < 0 && errno == ECHILD)
            break;
        // Zero means that children remain but none has ended. After reaping one the loop asks
        // again at once, without sleeping.
        if (done <= 0) {
            if (Clock::now() > deadline) {
                kill(0, SIGTERM); // this process ignores it
                // Blocks until no child is left, where waitpid() fails with ECHILD; an interrupted
                // wait goes on.
                while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Removed only after the children are reaped, as they still use these folders while they run.
    std::error_code ec;
    fs::remove_all(places.device, ec);
    fs::remove_all(places.snapshots, ec);
    return 0;
}

} // namespace sim::serve
