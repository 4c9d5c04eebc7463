#include "ServeCommand.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include <foundation/AtomicFile.h>
#include <run/InspectorRoots.h>
#include <scenario/Parser.h>
#include <settings/PaneProcess.h>

#include "FrameHub.h"
#include "HttpFrontEnd.h"
#include "LiveRecording.h"
#include "PaneHost.h"
#include "PaneSettingsPanel.h"
#include "ScenarioPlayer.h"
#include "ScenarioSession.h"

namespace sim::serve {

namespace {

constexpr size_t kMaxStreams = 16;

// SIGINT and SIGTERM, taken by a thread of their own: blocked from construction on in this
// thread and so in every thread started after it, then waited for by watch()'s thread, so
// stopping the phone is ordinary code rather than a signal handler's.
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    void watch(std::function<void()> stop)
    {
        m_thread = std::thread([this, stop = std::move(stop)] {
            int sig = 0;
            sigwait(&m_set, &sig);
            if (!m_ending)
                stop();
        });
    }
    // Ends the watching thread; the phone is no longer stopped by a signal.
    void unwatch()
    {
        if (m_thread.joinable()) {
            m_ending = true;
            // Every thread blocks SIGTERM and this one waits for it, so it ends the wait, not the process.
            pthread_kill(m_thread.native_handle(), SIGTERM); // NOLINT(bugprone-bad-signal-to-kill-thread)
            m_thread.join();
        }
    }
    ~StopSignals()
    {
        unwatch();
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_set{}, m_old{};
    std::atomic<bool> m_ending{false};
    std::thread m_thread;
};

} // namespace

int ServeCommand::runPaneProcess(const std::filesystem::path& device) { return PaneHost::run(device, std::cin, std::cout); }

int ServeCommand::runPlayerProcess(const std::filesystem::path& scenario, int channels, int reduction)
{
    return ScenarioPlayer::runProcess({scenario, channels, reduction});
}

namespace {

void printAddress(const ServeOptions& options, int port, const std::string& what, std::ostream& out, std::ostream& err)
{
    const bool v6 = options.address.find(':') != std::string::npos;
    out << "duskwell serve: http://" << (v6 ? "[" : "") << options.address << (v6 ? "]" : "") << ":" << port << "/ (" << what << ")"
        << std::endl;
    if (!HttpFrontEnd::isLoopback(options.address))
        err << "duskwell serve: listening on " << options.address << ": anyone who reaches it can drive this phone\n";
}

} // namespace

int ServeCommand::runScenario(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    scenario::ParseOptions checks;
    checks.checkPath = checkInspectorPath;
    checks.checkSources = true;
    auto parsed = scenario::parseScenarioFile(*options.scenario, checks);
    if (!parsed.ok()) {
        err << parsed.report();
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    StopSignals signals;
    FrameHub hub(kMaxStreams);
    const auto& device = parsed.scenario->setup.device;
    ScenarioSessionOptions session;
    session.scenario = *options.scenario;
    session.program = PaneProcess::command();
    session.reduction = std::clamp(static_cast<int>(std::lround(device.scale / std::max(options.phone.scale, 0.1))), 1, 16);
    session.screenWidth = device.width;
    session.screenHeight = device.height;
    session.screenScale = device.scale;
    ScenarioSession player(session, hub);
    signals.watch([&player] { player.stop(); });
    struct Unwatch {
        StopSignals& signals;
        ~Unwatch() { signals.unwatch(); }
    } unwatch{signals};
    try {
        player.start();
    } catch (const std::exception& e) {
        err << "duskwell serve: " << options.scenario->string() << ": " << e.what() << "\n";
        return 1;
    }
    HttpFrontEnd http(player.queue(), hub, Controls(platform::ScreenModel{std::string(device.name), device.width, device.height, device.scale}),
                      nullptr);
    http.setTimePanel(&player);
    const auto bound = http.bind(options.address, options.port);
    if (!bound) {
        err << "duskwell serve: " << bound.error().message << "\n";
        return 1;
    }
    http.start();
    printAddress(options, *bound, "playing " + options.scenario->string(), out, err);
    player.run();
    http.stop();
    out << "duskwell serve: stopped" << std::endl;
    return 0;
}

int ServeCommand::run(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    if (options.scenario)
        return runScenario(options, out, err);
    if (options.record) {
        // Refused now rather than lost at the end.
        std::ofstream probe(*options.record, std::ios::app);
        if (!probe) {
            err << "duskwell serve: --record: cannot write " << options.record->string() << "\n";
            return 2;
        }
    }
    // A page that goes away mid-frame must not end the command.
    signal(SIGPIPE, SIG_IGN);
    StopSignals signals; // before any other thread starts, so that none of them takes the signals
    FrameHub hub(kMaxStreams);
    PhoneSession phone(options.phone, hub);
    signals.watch([&phone] { phone.stop(); });
    struct Unwatch {
        StopSignals& signals;
        ~Unwatch() { signals.unwatch(); } // before the phone goes
    } unwatch{signals};
    try {
        phone.start();
    } catch (const std::exception& e) {
        err << "duskwell serve: the phone did not start: " << e.what() << "\n";
        return 1;
    }
    PaneSettingsPanel settings(PaneProcess::command(), phone.deviceFolder());
    LiveRecording recording(phone.queue()); // before the server that reaches it, so after it goes
    HttpFrontEnd http(phone.queue(), hub, Controls(phone.screen()), &settings);
    http.setTimePanel(&recording);
    const auto bound = http.bind(options.address, options.port);
    if (!bound) {
        err << "duskwell serve: " << bound.error().message << "\n";
        return 1;
    }
    const int port = *bound;
    http.start();
    printAddress(options, port, "device " + phone.deviceFolder().string(), out, err);
    if (options.record) {
        try {
            recording.beginNow();
        } catch (const std::exception& e) {
            err << "duskwell serve: --record: the setup could not be read: " << e.what() << "\n";
        }
    }
    phone.run();
    http.stop();
    if (options.record) {
        // The phone has stopped but its world is still there to read the end from. Written whole
        // or not at all, so a full disk never leaves half a scenario behind.
        if (const platform::Status written = platform::AtomicFile::replace(*options.record, recording.textNow()); !written) {
            err << "duskwell serve: --record: cannot write " << options.record->string() << ": " << written.error().message << "\n";
            return 1;
        }
        out << "duskwell serve: the session is in " << options.record->string() << std::endl;
    }
    out << "duskwell serve: stopped" << std::endl;
    return 0;
}

} // namespace sim::serve
