#include "ServeCommand.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include <settings/PaneProcess.h>

#include "FrameHub.h"
#include "HttpFrontEnd.h"
#include "PaneHost.h"
#include "PaneSettingsPanel.h"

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
    void watch(PhoneSession& phone)
    {
        m_thread = std::thread([this, &phone] {
            int sig = 0;
            sigwait(&m_set, &sig);
            if (!m_ending)
                phone.stop();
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

int ServeCommand::run(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    // A page that goes away mid-frame must not end the command.
    signal(SIGPIPE, SIG_IGN);
    StopSignals signals; // before any other thread starts, so that none of them takes the signals
    FrameHub hub(kMaxStreams);
    PhoneSession phone(options.phone, hub);
    signals.watch(phone);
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
    HttpFrontEnd http(phone.queue(), hub, Controls(phone.screen()), &settings);
    const auto bound = http.bind(options.address, options.port);
    if (!bound) {
        err << "duskwell serve: " << bound.error().message << "\n";
        return 1;
    }
    const int port = *bound;
    http.start();
    const bool v6 = options.address.find(':') != std::string::npos;
    out << "duskwell serve: http://" << (v6 ? "[" : "") << options.address << (v6 ? "]" : "") << ":" << port << "/ (device "
        << phone.deviceFolder().string() << ")" << std::endl;
    if (!HttpFrontEnd::isLoopback(options.address))
        err << "duskwell serve: listening on " << options.address << ": anyone who reaches it can drive this phone\n";
    phone.run();
    http.stop();
    out << "duskwell serve: stopped" << std::endl;
    return 0;
}

} // namespace sim::serve
