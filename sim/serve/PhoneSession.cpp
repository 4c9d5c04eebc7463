/*
 * Boots a SpringBoard on a device folder and keeps it going in real time from one loop. start()
 * has to succeed before run(), which uses the clock, encoder and read-out made there. Each pass of
 * run() performs queued tasks, runs the events that are due, draws if something changed, publishes
 * the read-out, then sleeps until the earliest reason to wake. A run loop turn sets m_turned
 * through an observer, and run() folds that into its own dirty flag. Other threads get in through
 * the queue, whose wake function cuts the sleep short.
 */
#include "PhoneSession.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>

#include <foundation/DarwinSocketTransport.h>
#include <foundation/Process.h>
#include <foundation/RunLoop.h>
#include <foundation/TemporaryFolder.h>
#include <layout/DuskwellLayout.h>
#include <render/Renderer.h>
#include <settings/SpringBoardCommand.h>
#include <springboard/Host.h>
#include <uikit/UIWindow.h>

namespace sim::serve {

namespace {

using Steady = std::chrono::steady_clock;

// Events run in one pass before the phone draws and takes new tasks again: a jump of the clock
// can make a great many timers due at once.
constexpr int kMaxEventsPerPass = 1000;

// Searches depth first and stops at the first animating view. A hidden view hides its whole
// subtree, so animations below it do not keep frames coming.
bool animating(const UIView& view)
{
    if (view.isHidden())
        return false;
    if (view.isAnimating())
        return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(), [](const auto& v) { return animating(*v); });
}

bool anyWindowAnimating()
{
    for (const auto& w : UIWindow::windowsByLevel())
        if (animating(*w))
            return true;
    return false;
}

void report(const char* what, const std::exception& e) { std::cerr << "duskwell serve: " << what << ": " << e.what() << "\n"; }

} // namespace

// The wake function can be called before prepareDevice() has set m_clock, hence the null check.
PhoneSession::PhoneSession(PhoneOptions options, FrameHub& hub)
    : m_options(std::move(options)), m_hub(hub), m_queue([this] {
          if (m_clock)
              m_clock->interrupt();
      })
{
}

// The order matters: the queue is closed first, because its wake function uses m_clock, which dies
// with the device. The read-out and the host go before the device they work on, and the folder
// goes last.
PhoneSession::~PhoneSession()
{
    m_queue.close();
    m_encoder.reset();
    if (m_started) {
        m_readout.reset();
        springboard::Host::end();
        platform::Device::setCurrent(nullptr);
    }
    if (m_ownsFolder) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_deviceFolder, ec);
    }
}

void PhoneSession::prepareDevice()
{
    if (m_options.deviceFolder) {
        m_deviceFolder = *m_options.deviceFolder;
        std::filesystem::create_directories(m_deviceFolder);
    } else {
        const std::filesystem::path base = platform::TemporaryFolder::base();
        std::string tmpl = (base / "duskwell-serve-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot make a device folder in " + base.string());
        m_deviceFolder = tmpl;
        // Set as soon as the folder exists, so the destructor removes it even if a later step of
        // start() throws.
        m_ownsFolder = true;
    }
    auto clock = std::make_unique<platform::WallClock>();
    platform::WallClock* wall = clock.get();
    platform::Device::setCurrent(std::make_unique<platform::Device>(m_deviceFolder, std::move(clock)));
    // From here on there is a current device to take down, even if the lock, the installation or
    // the boot fails.
    m_started = true;
    m_clock = wall;
    auto& device = platform::Device::current();
    device.startDate = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    device.timeZone = m_options.timeZone;
    m_screen = device.screen;
    // Locked before anything is installed, so a folder whose SpringBoard is already running is
    // refused with its files untouched.
    takeDeviceLock();
    if (auto installed = DuskwellLayout(device).installAll(m_options.files); !installed)
        throw std::runtime_error(installed.error().message);
}

void PhoneSession::takeDeviceLock()
{
    // The lock `duskwell springboard` takes: one SpringBoard a device, whichever command runs it.
    auto lock = SpringBoardCommand::lockDevice();
    if (!lock)
        throw std::runtime_error(m_deviceFolder.string() + ": the device's run folder cannot be made");
    m_lock = std::move(*lock);
    if (m_lock.held())
        return;
    if (m_lock.error() == EWOULDBLOCK)
        throw std::runtime_error("SpringBoard already runs on " + m_deviceFolder.string());
    throw std::runtime_error(m_deviceFolder.string() + SpringBoardCommand::kLockFile + ": cannot be locked: " + std::strerror(m_lock.error()));
}

void PhoneSession::start()
{
    prepareDevice();
    platform::DarwinSocketTransport::install();
    springboard::BootOptions boot; // SpringBoard's executable as its first argument, as on the phone
    boot.imageName = "SpringBoard";
    springboard::Host::boot(boot);
    for (const auto& error : springboard::Host::current()->state().loadErrors)
        std::cerr << "duskwell serve: " << error << "\n";
    m_readout.emplace();
    // A screen scale of 3 with a wished scale of 1.5 gives a factor of 2; a screen scale of 2
    // gives 1.33, rounded to 1. The floor of 0.1 keeps a zero or negative wish from upsetting the
    // division.
    const int reduction = std::clamp(static_cast<int>(std::lround(m_screen.scale / std::max(m_options.scale, 0.1))), 1, 16);
    m_encoder.emplace(m_hub, reduction);
    render::Renderer renderer;
    // Rounds up, so a partial last block still counts as a pixel: 1125 pixels reduced by 2 give
    // 563.
    const auto reduced = [reduction](int pixels) { return (pixels + reduction - 1) / reduction; };
    m_hub.publish("screen", nlohmann::json{{"width", m_screen.width},
                                           {"height", m_screen.height},
                                           {"pixelWidth", reduced(renderer.pixelWidth())},
                                           {"pixelHeight", reduced(renderer.pixelHeight())}}
                                .dump());
}

void PhoneSession::stop()
{
    // Set before the post: woken the other way round, run() could still read false and go back to
    // sleep.
    m_stopping = true;
    // The queue's wake function interrupts the clock's wait, and does so safely until closed.
    m_queue.post([] {});
}

// The turn is ended in a try block of its own, so a task that throws still gets its end of turn
// and any relaunch it asked for.
void PhoneSession::perform(const MainQueue::Task& task)
{
    try {
        task();
    } catch (const std::exception& e) {
        report("a control failed", e);
    }
    try {
        platform::RunLoop::main().endTurn();
        if (auto* host = springboard::Host::current())
            host->performPendingRelaunch();
    } catch (const std::exception& e) {
        report("the host failed after a control", e);
    }
}

// Adds one observer per process, recognised by its serial. After a relaunch the new process has
// its own run loop, which needs a new observer.
void PhoneSession::watchTurns()
{
    auto& process = platform::Process::current();
    if (process.serial() == m_watchedProcess)
        return;
    m_watchedProcess = process.serial();
    m_turned = true; // a new process: a new screen
    process.mainRunLoop().addTurnObserver([this] { m_turned = true; });
}

void PhoneSession::runDueEvents()
{
    // The loop is fetched anew each time round, since a relaunch may have replaced the process.
    // Relaunching and watching come before the event, so the new process's first turn is noticed.
    for (int n = 0; n < kMaxEventsPerPass; ++n) {
        try {
            if (auto* host = springboard::Host::current())
                host->performPendingRelaunch();
        } catch (const std::exception& e) {
            report("SpringBoard failed to relaunch", e);
        }
        watchTurns();
        auto& loop = platform::RunLoop::main();
        const int64_t due = loop.nextDue();
        // A negative due time means that nothing is scheduled.
        if (due < 0 || due > loop.nowNanos())
            break;
        try {
            loop.runOne();
        } catch (const std::exception& e) {
            report("an event failed", e);
            platform::RunLoop::main().endTurn();
        }
    }
    // Deliveries posted to the run loop by other threads (Darwin posts of other programs) run
    // now too, and a relaunch one of them asked for follows.
    try {
        auto& loop = platform::RunLoop::main();
        loop.runUntil(loop.nowNanos());
        if (auto* host = springboard::Host::current())
            host->performPendingRelaunch();
    } catch (const std::exception& e) {
        report("an event failed", e);
    }
    watchTurns();
}

void PhoneSession::drawFrame()
{
    try {
        m_encoder->submit(render::Renderer().renderScreen());
    } catch (const std::exception& e) {
        report("a frame could not be drawn", e);
    }
}

void PhoneSession::publishState()
{
    try {
        std::string state = m_readout->read(m_clock->speed()).dump();
        // Remembered only after publishing, so a state whose publishing threw is tried again next
        // time.
        if (state != m_lastState) {
            m_hub.publish("state", state);
            m_lastState = std::move(state);
        }
    } catch (const std::exception& e) {
        report("the read-out could not be read", e);
    }
}

// Converts a real duration to an instant on the phone's clock: at speed 2, 33 ms from now is 66 ms
// ahead. A negative duration, meaning already overdue, counts as zero.
int64_t PhoneSession::clockNanosAfter(Steady::duration real) const
{
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(real).count());
    return m_clock->nowNanos() + static_cast<int64_t>(std::max(0.0, ns) * m_clock->speed());
}

void PhoneSession::run()
{
    constexpr auto kStateInterval = std::chrono::seconds(1);
    bool dirty = true;
    Steady::time_point lastFrame{}, lastState{};
    while (!m_stopping) {
        watchTurns();
        for (auto& task : m_queue.take())
            perform(task);
        runDueEvents();
        if (m_turned)
            dirty = true;
        // Cleared before drawing, so a turn that happens during the draw is seen in the next pass.
        m_turned = false;

        auto now = Steady::now();
        // If the last frame is too recent, dirty stays set and the frame is only postponed.
        if (dirty && now - lastFrame >= kFrameInterval) {
            drawFrame();
            lastFrame = now;
            // An animation under way keeps the frames coming; otherwise the next event does.
            dirty = anyWindowAnimating();
            publishState();
            lastState = now;
        } else if (now - lastState >= kStateInterval) {
            publishState();
            lastState = now;
        }

        const int64_t due = platform::RunLoop::main().nextDue();
        int64_t wake = clockNanosAfter(lastState + kStateInterval - now);
        if (due >= 0)
            wake = std::min(wake, due);
        // A postponed frame needs its own wake-up: drawn 10 ms ago, the next is due in 23 ms.
        if (dirty)
            wake = std::min(wake, clockNanosAfter(lastFrame + kFrameInterval - now));
        // Returns early when a task is posted.
        m_clock->waitUntil(wake);
    }
}

} // namespace sim::serve
