/*
 * Two ways in share one sequence: run() plays the whole scenario, while start() and advanceTo()
 * play it in parts. Both install the trace, prepare the device, boot the host and add the
 * inspector's roots before time moves, because each of these stages uses what the one before it
 * made current. Steps then go through play(), which lets time run to the step, has perform() act,
 * and lets time run again. Time moves through settle(), which nests the observer around the frame
 * recorder around the host's run loop. Failures are counted in m_failures and reported on m_err,
 * and the count decides the exit status.
 */
#include "ScenarioRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <foundation/Device.h>
#include <foundation/FileReader.h>
#include <foundation/NSDate.h>
#include <foundation/NSTimeZone.h>
#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListFile.h>
#include <foundation/Trace.h>
#include <layout/DuskwellLayout.h>
#include <pictures/Snapshot.h>
#include <scenario/Command.h>
#include <springboard/DeviceLayout.h>
#include <springboard/Host.h>

#include "Expectation.h"
#include "InspectorRoots.h"
#include "PostRecorder.h"
#include "PreferenceValues.h"
#include "StepCommands.h"

namespace sim {

namespace {

// The parser has checked the file; it is checked again here, as it may have changed since.
platform::Result<std::string> readHostFile(const std::filesystem::path& p)
{
    auto bytes = platform::FileReader::readHost(p, scenario::kMaxSourceBytes);
    if (bytes)
        return bytes;
    // A folder and a missing file give the same message, since either way the scenario names
    // something that cannot be read as a file. The error code is kept in each rewritten message.
    switch (bytes.error().code) {
    case EISDIR:
    case EINVAL:
    case ENOENT: return platform::fail(p.string() + ": not a regular file", bytes.error().code);
    case EFBIG: return bytes.error().within(p.string());
    default: return platform::fail("cannot read " + p.string(), bytes.error().code);
    }
}

// These are UIKit's UIDeviceBatteryState numbers, 0 being unknown. The battery step in
// StepCommands.cpp maps its words to the same numbers, and the two must stay in agreement.
int batteryStateOf(scenario::BatteryState s)
{
    switch (s) {
    case scenario::BatteryState::Unplugged: return 1;
    case scenario::BatteryState::Charging: return 2;
    case scenario::BatteryState::Full: return 3;
    default: return 0;
    }
}

} // namespace

// The scenario and both streams are held by reference, so they must outlive the runner; the
// options are its own copy.
ScenarioRunner::ScenarioRunner(const scenario::Scenario& s, RunOptions options, std::ostream& out, std::ostream& err)
    : m_scenario(s), m_options(std::move(options)), m_out(out), m_err(err)
{
}

// The order matters. The sink captures this runner, so it goes first and nothing the host says
// while ending can reach it. The host ends while its device is still current. The members, a
// temporary device folder among them, are destroyed only after this body, when neither host nor
// device is left.
ScenarioRunner::~ScenarioRunner()
{
    platform::Trace::setSink(nullptr);
    springboard::Host::end();
    platform::Device::setCurrent(nullptr);
}

double ScenarioRunner::wallClockFor(const scenario::DateTime& local) const
{
    // The zone's offset at that local time: take it at the naive instant, then again at the
    // instant it gives, which settles across a change of offset.
    auto zone = NSTimeZone::timeZoneWithName(platform::Device::current().timeZone);
    // The local time read as if it were UTC. Without a known zone the offset stays 0 and this is
    // the answer.
    double naive = local.secondsSince1970(0);
    long offset = zone ? zone->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(naive).get()) : 0;
    // For example, in a zone that goes from 3600 to 7200 at 01:00 UTC, a local 01:30 first finds
    // 7200. The second look is then at 23:30 UTC the evening before, finds 3600, and the result is
    // 00:30 UTC, which is right for a time before the change.
    if (zone)
        offset = zone->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(naive - static_cast<double>(offset)).get());
    return naive - static_cast<double>(offset);
}

// Leaves a current device with the extension, its images, the pane if one is given, and the
// scenario's setup in place. The first stage that fails ends the work and its error is handed
// back.
platform::Status ScenarioRunner::prepareDevice()
{
    if (m_options.deviceFolder) {
        m_deviceFolder = *m_options.deviceFolder;
        std::error_code ec;
        // A folder that exists already is no error here, so a run can continue on the device an
        // earlier run left.
        std::filesystem::create_directories(m_deviceFolder, ec);
        if (ec)
            return platform::fail(m_deviceFolder.string() + ": " + ec.message(), ec.value());
    } else {
        auto folder = platform::TemporaryFolder::make("duskwell-run");
        if (!folder)
            return platform::fail("cannot make a device folder in " + platform::TemporaryFolder::base().string(),
                                  folder.error().code);
        m_ownedFolder = std::move(*folder);
        m_deviceFolder = m_ownedFolder.path();
    }
    // From here on Device::current() is this run's device. The layouts below and wallClockFor()
    // read it, so none of them can come earlier. The clock is virtual: time passes only as the run
    // loop is driven.
    platform::Device::setCurrent(std::make_unique<platform::Device>(m_deviceFolder, std::make_unique<platform::VirtualClock>()));
    springboard::DeviceLayout layout(platform::Device::current());
    // An application scenario is about the extension inside that application, so its filter
    // names the application's executable too.
    std::vector<std::string> executables{"SpringBoard"};
    const auto& setup = m_scenario.setup;
    // Only the file name counts, so an executable given as /Applications/Clock.app/Clock adds
    // "Clock" to the filter.
    if (setup.process == scenario::ProcessKind::Application && setup.executable)
        executables.push_back(std::filesystem::path(*setup.executable).filename().string());
    const DuskwellLayout project(platform::Device::current());
    DW_TRY(project.installExtension(m_options.extensionLibrary, executables));
    DW_TRY(project.installBoltImages(m_options.assetsFolder));
    // `settings` steps run the real pane, which the Settings app loads from the device.
    if (!m_options.paneBundle.empty())
        DW_TRY(layout.installPreferenceBundle(m_options.paneBundle, m_options.paneEntry));
    // The setup comes after the installation, so a scenario can also remove a file that was just
    // installed.
    return applySetupToDevice();
}

// Only the values the scenario gives are changed; the rest keep the device's own defaults. The
// screen is set in any case.
platform::Status ScenarioRunner::applySetupToDevice()
{
    const auto& setup = m_scenario.setup;
    auto& device = platform::Device::current();
    device.screen = {std::string(setup.device.name), setup.device.width, setup.device.height, setup.device.scale};
    if (setup.timeZone) device.timeZone = *setup.timeZone;
    if (setup.locale) device.locale = *setup.locale;
    if (setup.systemVersion) device.systemVersion = *setup.systemVersion;
    // The zone has to be set before this, because wallClockFor() reads it from the device to turn
    // the scenario's local date into an instant.
    if (setup.date) device.startDate = wallClockFor(*setup.date);
    if (setup.battery) {
        device.batteryState = batteryStateOf(setup.battery->state);
        if (setup.battery->level) device.batteryLevel = static_cast<float>(*setup.battery->level);
    }
    springboard::DeviceLayout layout(device);
    for (const auto& f : setup.files)
        DW_TRY(layout.copyFile(m_scenario.resolve(f.from), f.devicePath));
    // Removals follow the copies, so a path named in both ends up gone. A path that does not
    // resolve inside the device folder is passed over.
    for (const auto& r : setup.removals)
        if (auto p = device.resolve(r)) {
            // The parser refuses the root by name; a link inside the device may still lead there.
            if (*p == device.root())
                return platform::fail("remove " + r + ": that is the device's root", EPERM);
            std::error_code ec;
            std::filesystem::remove_all(*p, ec);
        }
    // Preferences are written last, so a removal above cannot take them away again.
    return writeInitialPreferences();
}

// Builds the first preference file from a host file, from the setup's single values, or from both
// laid over each other. With neither, no file is made, which is a different start from an empty
// one.
platform::Status ScenarioRunner::writeInitialPreferences()
{
    const auto& setup = m_scenario.setup;
    springboard::DeviceLayout layout(platform::Device::current());
    platform::PropertyList::Dictionary dict;
    std::optional<platform::PropertyListCodec::Format> format;
    if (setup.prefFile) {
        DW_TRY_ASSIGN(std::string bytes, readHostFile(m_scenario.resolve(setup.prefFile->path)));
        // Raw bytes go onto the device without being parsed, so a scenario can start from a file
        // that is no property list. The setup's single values are not merged into it.
        if (setup.prefFile->format == scenario::PrefFormat::Raw)
            return layout.writeFile(kPreferencePath, bytes);
        auto parsed = platform::PropertyListCodec::read(bytes);
        if (parsed && parsed->asDictionary())
            dict = *parsed->asDictionary();
        // A format that is set also marks that a file was named, so one is written below even when
        // the dictionary is empty.
        format = setup.prefFile->format == scenario::PrefFormat::Xml ? platform::PropertyListCodec::Format::XML
                                                                      : platform::PropertyListCodec::Format::Binary;
    }
    if (setup.prefs.empty() && !format)
        return {}; // no file at all
    // A single value replaces the one the file holds under the same key, and of two with the same
    // key the later wins.
    for (const auto& p : setup.prefs)
        dict[p.key] = toPropertyList(p.value);
    // The dictionary is moved out when this runs, so it can run only once, which is what
    // writePreferenceFile() does.
    return writePreferenceFile([&] {
        return platform::PropertyListFile::write(kPreferencePath, platform::PropertyList(std::move(dict)),
                                                 format.value_or(platform::PropertyListCodec::Format::Binary));
    });
}

// Translates the setup into boot options. What the scenario leaves unsaid stays at the defaults of
// BootOptions.
platform::Status ScenarioRunner::boot()
{
    const auto& setup = m_scenario.setup;
    springboard::BootOptions options;
    options.arguments = setup.executable ? std::vector<std::string>{*setup.executable} : std::vector<std::string>{};
    options.kind = setup.process == scenario::ProcessKind::Application ? springboard::ProcessKind::Application
                                                                       : springboard::ProcessKind::SpringBoard;
    // SpringBoard's image is SpringBoard whatever its arguments say; the gate reads the arguments.
    if (options.kind == springboard::ProcessKind::SpringBoard)
        options.imageName = "SpringBoard";
    if (setup.locked) options.startsLocked = *setup.locked;
    if (setup.orientationLock) options.orientationLock = *setup.orientationLock;
    if (setup.listControllerAtBoot) options.listControllerAtBoot = *setup.listControllerAtBoot;
    if (setup.lockScreenAtBoot) options.lockScreenAtBoot = *setup.lockScreenAtBoot;
    for (const auto& icon : setup.icons) {
        std::optional<std::string> picture;
        if (icon.path) {
            // The host is given a path on the device, so the picture is first copied there under
            // the bundle identifier. An icon without a picture is still listed, with no path.
            std::string devicePath = "/var/mobile/Library/Caches/Icons/" + icon.bundleId + ".png";
            DW_TRY(springboard::DeviceLayout(platform::Device::current()).copyFile(m_scenario.resolve(*icon.path), devicePath));
            picture = devicePath;
        }
        options.icons.push_back({icon.bundleId, picture});
    }
    springboard::Host::boot(options);
    // Load errors are printed at the scenario's boot line but do not count as failures: boot()
    // still succeeds and the steps are played.
    for (const auto& error : springboard::Host::current()->state().loadErrors)
        m_err << m_scenario.fileName << ":" << m_scenario.bootLine << ": " << error << "\n";
    return {};
}

// Brings the run loop to the given time, and does nothing when no host is running. The post
// recorder is attached before, to hear what is posted on the way, and once more after, because the
// host may have relaunched meanwhile and the new process has its own notification centre.
void ScenarioRunner::settle(double time)
{
    if (auto* h = springboard::Host::current()) {
        PostRecorder::shared().attach();
        auto runUntil = [this, h](double t) {
            if (m_recorder) {
                const platform::Status drawn = m_recorder->runTo(
                    t, [h](double u) { h->runUntil(u); }, m_lastEvent);
                // The callback returns nothing, so a picture that cannot be drawn leaves as an
                // exception. Between steps it ends the run; inside a lasting step play() reports
                // it as that step's failure.
                if (!drawn)
                    throw std::runtime_error(drawn.error().message);
            } else {
                h->runUntil(t);
            }
        };
        if (m_options.observer)
            m_options.observer->advance(time, runUntil);
        else
            runUntil(time);
        // Without this second call, a process begun during the run would go unheard while the next
        // step acts.
        PostRecorder::shared().attach();
    }
}

void ScenarioRunner::fail(const scenario::Step& step, const std::string& message)
{
    ++m_failures;
    platform::Trace::lazy("failed", [&] { return "line " + std::to_string(step.line) + ": " + message; });
    // The trace line above may have drawn the progress line again, so it is cleared once more
    // before the error goes out.
    beforeLine();
    m_err << m_scenario.fileName << ":" << step.line << ": " << message << "\n";
}

// A last step at 12.5 gives 13.5, and a scenario without steps gives 1. This takes the last step
// for the latest one, so the steps must be in order of time, as the loop in advanceTo() needs too.
double ScenarioRunner::endTime() const
{
    // The pictures go on a second past the last step, so its effect shows.
    return (m_scenario.steps.empty() ? 0 : m_scenario.steps.back().time) + 1.0;
}

void ScenarioRunner::beforeLine()
{
    if (m_recorder)
        m_recorder->clearProgress();
}

void ScenarioRunner::afterLine()
{
    // Out before the progress line is drawn again on the terminal they may share.
    if (m_recorder && m_recorder->showsProgress())
        m_out.flush();
}

// Reads the path, compares it with the expected value and reports a mismatch through fail(). A
// path that cannot be read is a failed step as well, so the run goes on. All four argument
// positions must exist, since at() throws on a missing one.
void ScenarioRunner::expect(const scenario::Step& step)
{
    std::string path(step.args.at(0).text().value_or(""));
    std::string op(step.args.at(1).text().value_or("=="));
    auto result = m_inspector.read(path);
    if (!result) {
        fail(step, "expect " + path + ": " + result.error().message);
        return;
    }
    // The comparison gets the device's zone as two functions: one turns a local date into an
    // instant, the other gives the offset at an instant in minutes, so 19800 seconds become 330.
    // An unknown zone counts as 0.
    LocalZone zone{[this](const scenario::DateTime& local) { return wallClockFor(local); }, [](double seconds) {
                       auto z = NSTimeZone::timeZoneWithName(platform::Device::current().timeZone);
                       return z ? static_cast<int>(z->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(seconds).get()) / 60) : 0;
                   }};
    auto outcome = compareExpectation(*result, op, step.args.at(2), step.args.at(3).number(), zone);
    if (!outcome.passed)
        fail(step, "expect " + path + " " + outcome.expected + ": " + outcome.failure());
}

// Carries out the commands that need the runner's own members, such as the inspector, the output
// and the scenario's date, and passes the others to performStepCommand(). The trace line comes
// first, so whatever the step causes is printed below it.
platform::Status ScenarioRunner::perform(const scenario::Step& step, const std::function<void(double)>& runUntil)
{
    platform::Trace::lazy("step", [&] {
        std::string text = "line " + std::to_string(step.line) + ": " + step.command;
        if (step.command == "expect")
            for (size_t i = 0; i < 3; ++i)
                text += " " + step.args.at(i).toString();
        return text;
    });
    if (step.command == "expect") {
        expect(step);
        return {};
    }
    // What a step prints is part of the trace: a JSON line under --json, nothing under --quiet.
    if (step.command == "dump") {
        const auto tree = m_inspector.dump(step.args.at(0).text().value_or(""));
        if (m_options.trace == TraceFormat::Json)
            platform::Trace::emit("dump", tree.dump());
        else if (m_options.trace == TraceFormat::Text)
            m_out << tree.dump(2) << "\n";
        return {};
    }
    if (step.command == "echo") {
        platform::Trace::emit("echo", step.args.at(0).text().value_or(""));
        return {};
    }
    if (step.command == "snapshot") {
        // The picture line is traced only once the file is written; a failed write returns from
        // here.
        DW_TRY(writeSnapshot(m_scenario.resolve(step.args.at(0).text().value_or(""))));
        platform::Trace::lazy("picture", [&] { return "snapshot " + std::string(step.args.at(0).text().value_or("")); });
        return {};
    }
    if (step.command == "date") {
        auto& device = platform::Device::current();
        // The date is kept as the instant at which the virtual clock read 0. At 120 seconds into
        // the run, asking for instant 1000000 stores 999880, so the time now is the one asked for
        // and goes on from there.
        device.startDate = wallClockFor(step.args.at(0).as<scenario::DateTime>()) - device.clock().now();
        return {};
    }
    if (step.command == "pref-file") {
        auto& device = platform::Device::current();
        if (step.args.at(0).isNil()) {
            // Removing a file that is not there is no error. Other trouble throws and is reported
            // by play().
            if (auto p = device.resolve(kPreferencePath)) std::filesystem::remove(*p);
            return {};
        }
        DW_TRY_ASSIGN(const auto bytes, readHostFile(m_scenario.resolve(step.args.at(0).text().value_or(""))));
        return springboard::DeviceLayout(device).writeFile(kPreferencePath, bytes);
    }
    if (step.command != "expect" && step.command != "echo" && step.command != "dump")
        m_lastEvent = step.command;
    StepContext context{m_scenario, step, runUntil};
    return performStepCommand(context);
}

void ScenarioRunner::addRoots() { addInspectorRoots(m_inspector); }

// Both calls of settle() stand outside the try, so a failure while time runs between steps ends
// the run and is not charged to this step.
void ScenarioRunner::play(const scenario::Step& step, const std::function<void(double)>& runUntil)
{
    settle(step.time);
    // A step that throws has met a broken invariant in the host or the extension; it is
    // reported as a failed step all the same, and the run goes on.
    try {
        if (auto done = perform(step, runUntil); !done)
            fail(step, done.error().code == ENOSYS ? done.error().message : step.command + ": " + done.error().message);
    } catch (const std::exception& e) {
        fail(step, step.command + ": " + e.what());
    }
    settle(step.time);
}

namespace {

// Thrown through a lasting step when the instant asked for falls inside it; not a
// std::exception, so that no step's own handling takes it for a failure.
struct ReachedInstant {};

} // namespace

// Goes through the same stages as run() but makes no frame recorder, so a run played in parts
// draws no pictures. When it answers false, the reason is already on m_err and advanceTo() must
// not follow.
bool ScenarioRunner::start()
{
    installTrace();
    try {
        if (auto ready = prepareDevice(); !ready) {
            failSetup(ready.error().message);
            return false;
        }
        if (auto booted = boot(); !booted) {
            failSetup(booted.error().message);
            return false;
        }
        addRoots();
        if (m_options.observer)
            m_options.observer->started(m_inspector);
        settle(0);
        return true;
    } catch (const std::exception& e) {
        failSetup(e.what());
        return false;
    }
}

void ScenarioRunner::advanceTo(double time)
{
    if (m_interrupted)
        throw std::logic_error("this run stopped inside a step; start a fresh one");
    // What a lasting step calls to let time pass. Take a one-second drag starting at 2 with
    // advanceTo(2.5): its move 30 asks for 2.5 and is made, move 31 asks for about 2.517, so time
    // stops at 2.5 and the exception leaves the drag before the finger is lifted.
    const auto runUntil = [this, time](double t) {
        if (t > time) {
            settle(time);
            throw ReachedInstant{};
        }
        settle(t);
    };
    try {
        // A step due exactly at the given time is played. The index moves on only after play()
        // returns, so a step broken off halfway is not counted by stepsDone().
        for (; m_next < m_scenario.steps.size() && m_scenario.steps[m_next].time <= time; ++m_next)
            play(m_scenario.steps[m_next], runUntil);
        settle(time);
    } catch (const ReachedInstant&) {
        m_interrupted = true;
    } catch (const std::exception& e) {
        // The host itself failed between steps; the run stops here, as run() stops.
        failSetup(e.what());
        m_interrupted = true;
    }
    // Asking for an earlier time does not move the position back.
    m_position = std::max(m_position, time);
}

// Comes before the device and the boot, so their lines are traced too. The post recorder is shared
// by all runners in the program and is emptied here, or it would still hold an earlier run's
// posts.
void ScenarioRunner::installTrace()
{
    PostRecorder::shared().reset();
    RunObserver* observer = m_options.observer;
    // The observer gets its lines even when nothing is printed, so the sink is left out only when
    // there is neither.
    if (m_options.trace == TraceFormat::None && !observer)
        return;
    platform::Trace::setSink([this, observer](double time, std::string_view category, std::string_view message) {
        if (observer)
            observer->traceLine(time, category, message);
        if (m_options.trace == TraceFormat::None)
            return;
        beforeLine();
        if (m_options.trace == TraceFormat::Json) {
            m_out << nlohmann::json{{"time", time}, {"category", category}, {"message", message}}.dump() << "\n";
        } else {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%10.3f", time);
            // Messages line up 13 columns after the start of the category: "step" is followed by 9
            // spaces, and a category of 12 or more characters by one. The time before it is at
            // least 10 wide, so 1.5 prints as 1.500 with five spaces in front.
            m_out << stamp << "  " << category << std::string(category.size() < 12 ? 13 - category.size() : 1, ' ') << message << "\n";
        }
        afterLine();
    });
}

int ScenarioRunner::failSetup(const std::string& message)
{
    ++m_failures;
    beforeLine();
    m_err << m_scenario.fileName << ":" << m_scenario.bootLine << ": " << message << "\n";
    return 1;
}

// The pictures' options are tried before the device is made, so a recorder that cannot be created
// stops the run before anything is installed.
int ScenarioRunner::run()
{
    installTrace();
    try {
        if (m_options.framesFolder || m_options.sheet || m_options.gif) {
            FrameRecorderOptions pictures;
            pictures.fps = m_options.fps;
            pictures.framesFolder = m_options.framesFolder;
            pictures.sheet = m_options.sheet;
            pictures.gif = m_options.gif;
            pictures.duration = endTime();
            auto recorder = FrameRecorder::create(pictures);
            if (!recorder)
                throw std::runtime_error(recorder.error().message);
            m_recorder = std::move(*recorder);
        }
        if (auto ready = prepareDevice(); !ready)
            return failSetup(ready.error().message);
        if (auto booted = boot(); !booted)
            return failSetup(booted.error().message);
        addRoots();
        if (m_options.observer)
            m_options.observer->started(m_inspector);
        settle(0);
        // Unlike the one in advanceTo(), this never cuts a step short: a drag runs to its end.
        const auto runUntil = [this](double t) { settle(t); };
        for (const auto& step : m_scenario.steps)
            play(step, runUntil);
        if (m_recorder) {
            // Only a run with pictures goes on past its last step, up to the duration the recorder
            // was given.
            settle(endTime());
            if (platform::Status finished = m_recorder->finish(); !finished)
                throw std::runtime_error(finished.error().message);
        }
    } catch (const std::exception& e) {
        failSetup(e.what());
    }
    // Reached after an exception as well, while the host still stands, so the observer can read
    // its state one last time.
    if (m_options.observer)
        m_options.observer->finished();
    return m_failures ? 1 : 0;
}

} // namespace sim
