/*
 * Runs the host in one process on a device folder: it checks the folder, makes the device current,
 * takes the device's lock, boots, and turns the run loop until a signal or a pending respring ends
 * it. The order matters, since the lock path is resolved through the current device and nothing
 * boots before the lock is held. A watch thread and the run loop share one stop flag. A respring
 * replaces the process image from inside the loop, handing the count and the lock's descriptor on
 * through the environment, while printStatus judges a device from outside by its status file, lock
 * and pid.
 */
#include "SpringBoardCommand.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include <contract/DuskwellContract.h>
#include <foundation/DarwinNotifyCenter.h>
#include <foundation/DarwinSocketTransport.h>
#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/RunLoop.h>
#include <springboard/DeviceLayout.h>
#include <springboard/Host.h>

namespace sim {

namespace {

// Set once by the watch thread and never cleared; the run loop and SignalWatch's destructor read
// it from the main thread, hence the atomic.
std::atomic<bool> g_stop{false};

// The one set shared by SignalWatch, which blocks and awaits it, and relaunch(), which unblocks
// it, so the two cannot drift apart.
sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Waits for an ending signal on a thread of its own, so the run loop can be woken safely
// (a signal handler may not take the clock's lock).
class SignalWatch {
public:
    // Threads inherit the mask of the thread that starts them, so blocking here leaves these
    // signals to sigwait alone. The clock is held by reference and must outlive the watch.
    explicit SignalWatch(platform::Clock& clock)
    {
        const sigset_t set = endingSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr); // before any other thread exists
        m_thread = std::thread([set, &clock] {
            int signal = 0;
            sigwait(&set, &signal);
            // The flag is set before the clock is interrupted, so the loop finds it when it wakes.
            g_stop = true;
            clock.interrupt();
        });
    }
    ~SignalWatch()
    {
        // Without a signal so far, as when boot throws, the thread still sits in sigwait and join
        // would never return. The signals are blocked, so this SIGTERM is taken by sigwait instead
        // of ending the process.
        if (!g_stop)
            ::kill(::getpid(), SIGTERM); // lets the thread go
        m_thread.join();
    }

private:
    std::thread m_thread;
};

// Reads the count strictly: "3" gives 3, while an unset variable, "3x" or "1000000" gives 0.
unsigned relaunchesSoFar()
{
    const char* v = std::getenv(SpringBoardCommand::kRelaunchVariable);
    if (!v)
        return 0;
    char* end = nullptr;
    const unsigned long n = std::strtoul(v, &end, 10);
    return end && *end == '\0' && n < 1'000'000 ? static_cast<unsigned>(n) : 0;
}

double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::filesystem::path hostPathOf(const std::filesystem::path& device, const char* devicePath)
{
    // Joining an absolute path would replace the device folder, so the root is dropped first:
    // "/tmp/d" with "/var/run/springboard.json" gives "/tmp/d/var/run/springboard.json".
    return device / std::filesystem::path(devicePath).relative_path();
}

nlohmann::json statusIn(const std::filesystem::path& device)
{
    std::ifstream in(hostPathOf(device, SpringBoardCommand::kStatusFile));
    // Parsing with exceptions off turns a missing or malformed file into a discarded value,
    // answered below as an empty object, so callers can use value() without checking.
    auto status = nlohmann::json::parse(in, nullptr, false);
    return status.is_object() ? status : nlohmann::json::object();
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but may
// not be signalled. Zero and negative numbers are refused first because kill reads them as process
// groups.
bool processLives(const nlohmann::json& pid)
{
    if (!pid.is_number_integer() || pid.get<long long>() <= 0 || pid.get<long long>() > INT32_MAX)
        return false;
    return ::kill(static_cast<pid_t>(pid.get<long long>()), 0) == 0 || errno == EPERM;
}

// The variable is removed once read, so the descriptor is adopted at most once and programs
// started later do not inherit the name.
std::optional<int> inheritedLock()
{
    const char* v = std::getenv(SpringBoardCommand::kLockVariable);
    if (!v)
        return std::nullopt;
    char* end = nullptr;
    const long fd = std::strtol(v, &end, 10);
    ::unsetenv(SpringBoardCommand::kLockVariable);
    return end && *end == '\0' && fd >= 0 && fd < 65536 ? std::optional<int>(static_cast<int>(fd)) : std::nullopt;
}

} // namespace

// Needs a booted host for its lists; without one they are written empty.
void SpringBoardCommand::writeStatus(bool running) const
{
    auto* host = springboard::Host::current();
    nlohmann::json hooks = nlohmann::json::object(), libraries = nlohmann::json::array(), errors = nlohmann::json::array(),
                   observing = nlohmann::json::array();
    unsigned relaunches = relaunchesSoFar();
    if (host) {
        using List = size_t(DuskwellHookStatus*, size_t);
        if (auto* list = reinterpret_cast<List*>(host->extensionSymbol("DuskwellHookStatusList"))) {
            DuskwellHookStatus rows[64];
            // The answered count is clamped to the array, so a larger count cannot carry the loop
            // past the 64 rows.
            const size_t n = std::min<size_t>(list(rows, 64), 64);
            for (size_t i = 0; i < n; ++i)
                hooks[rows[i].row] = rows[i].installed;
        }
        for (auto& l : host->state().loadedLibraries)
            libraries.push_back(l);
        for (auto& e : host->state().loadErrors)
            errors.push_back(e);
        for (auto& r : platform::Process::current().darwinCenter().registrations())
            observing.push_back(r.name);
    }
    const nlohmann::json status{{"pid", ::getpid()},       {"relaunches", relaunches},   {"running", running},
                                {"hooks", hooks},          {"loadedLibraries", libraries}, {"loadErrors", errors},
                                {"observing", observing}};
    // The status is a report for whoever looks; SpringBoard goes on without it.
    if (auto written = springboard::DeviceLayout(platform::Device::current()).writeFile(kStatusFile, status.dump(2) + "\n"); !written)
        m_err << "duskwell springboard: " << written.error().message << "\n";
}

// Never returns: either the new image takes over or the process exits with 1. The host ends first,
// while its extensions can still be unloaded in order.
void SpringBoardCommand::relaunch(unsigned relaunches)
{
    springboard::Host::end();
    ::setenv(kRelaunchVariable, std::to_string(relaunches + 1).c_str(), 1);
    // The pointers borrow from m_argv, which stays alive until execv; the list must end in a null.
    std::vector<char*> argv;
    for (auto& a : m_argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The new image takes the lock over, so no other SpringBoard can start in between.
    ::setenv(kLockVariable, std::to_string(m_lock.keepAcrossExec()).c_str(), 1);
    // The signal mask survives exec, so it is opened again here; the new image's SignalWatch
    // blocks the set anew.
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::execv("/proc/self/exe", argv.data());
    m_err << "duskwell springboard: cannot start again: " << std::strerror(errno) << "\n";
    // Leaves at once, without running destructors or exit handlers, since the host is already
    // gone.
    std::_Exit(1);
}

int SpringBoardCommand::run()
{
    std::error_code ec;
    if (!std::filesystem::is_directory(m_device, ec)) {
        m_err << "duskwell springboard: " << m_device.string() << ": no such device folder\n";
        return 2;
    }
    // Creating files in a folder takes search permission as well as write permission.
    if (::access(m_device.c_str(), W_OK | X_OK) != 0) {
        m_err << "duskwell springboard: " << m_device.string() << ": the device folder is not writable\n";
        return 2;
    }
    auto device = std::make_unique<platform::Device>(m_device, std::make_unique<platform::WallClock>());
    device->startDate = secondsSince1970();
    // The device stays current until the program ends: a wall clock does not give back its
    // waiting state when destroyed, so it is never destroyed.
    platform::Device::setCurrent(std::move(device));
    if (!takeDeviceLock())
        return 2;
    return run(relaunchesSoFar());
}

std::optional<platform::FileLock> SpringBoardCommand::lockDevice()
{
    const auto lockFile = platform::Device::current().resolve(kLockFile);
    std::error_code ec;
    // create_directories answers false when the folder already exists, so the error code is
    // tested, not the result.
    if (!lockFile || (std::filesystem::create_directories(lockFile->parent_path(), ec), ec))
        return std::nullopt;
    platform::FileLock lock;
    if (const auto fd = inheritedLock())
        lock = platform::FileLock::adopt(*fd, *lockFile);
    // A reader probing the lock holds it shared for an instant: a few tries see past that.
    for (int attempt = 0; !lock.held() && attempt < 20; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Only EWOULDBLOCK is tried again; with 20 tries and 10 ms before each but the first, a
        // real holder is reported after about 190 ms.
        lock = platform::FileLock::tryAcquire(*lockFile);
        if (!lock.held() && lock.error() != EWOULDBLOCK)
            break;
    }
    return lock;
}

// Prints the reason for a refusal itself, so run() only has to answer 2.
bool SpringBoardCommand::takeDeviceLock()
{
    const auto lockFile = platform::Device::current().resolve(kLockFile);
    auto lock = lockDevice();
    if (!lock) {
        m_err << "duskwell springboard: " << m_device.string() << ": the device's run folder cannot be made\n";
        return false;
    }
    m_lock = std::move(*lock);
    if (m_lock.held())
        return true;
    if (m_lock.error() == EWOULDBLOCK) {
        const auto pid = statusIn(m_device).value("pid", nlohmann::json());
        m_err << "duskwell springboard: SpringBoard already runs on " << m_device.string()
              << (pid.is_number_integer() ? " (pid " + pid.dump() + ")" : std::string()) << "\n";
    } else {
        m_err << "duskwell springboard: " << lockFile->string() << ": cannot be locked: " << std::strerror(m_lock.error()) << "\n";
    }
    return false;
}

int SpringBoardCommand::printStatus(const std::filesystem::path& device, std::ostream& out, std::ostream& err)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(device, ec)) {
        err << "duskwell springboard: " << device.string() << ": no such device folder\n";
        return 2;
    }
    auto status = statusIn(device);
    const auto said = status.value("running", nlohmann::json());
    // The cheap test comes first, and all three must hold: the file says so, the lock is held and
    // the pid lives. With no status file the output is just "running": false and the answer is 1.
    const bool running = said.is_boolean() && said.get<bool>() && platform::FileLock::isHeld(hostPathOf(device, kLockFile)) &&
                         processLives(status.value("pid", nlohmann::json()));
    status["running"] = running;
    out << status.dump(2) << "\n";
    return running ? 0 : 1;
}

int SpringBoardCommand::run(unsigned relaunches)
{
    // Made before the transport and the host, so that threads they start inherit the blocked
    // signals.
    SignalWatch signals(platform::Device::current().clock());
    int status = 0;
    try {
        platform::DarwinSocketTransport::install();
        springboard::BootOptions options;
        options.imageName = "SpringBoard";
        auto& host = springboard::Host::boot(options);
        for (const auto& error : host.state().loadErrors)
            m_err << "duskwell springboard: " << error << "\n";
        // Only when nothing was even tried: an extension that failed to load has its error printed
        // above instead.
        if (host.state().loadedLibraries.empty() && host.state().loadErrors.empty())
            m_err << "duskwell springboard: no extension is installed on " << m_device.string()
                  << " (duskwell install --device " << m_device.string() << " lays one out); running without\n";
        // Written before the line below is printed and flushed, so whoever waits for that line
        // finds the new status.
        writeStatus(true);
        m_out << "SpringBoard is running on " << m_device.string() << " (pid " << ::getpid() << ", relaunch " << relaunches << ")"
              << std::endl;
        while (!g_stop) {
            // Checked between loop items, so the host is not torn down from inside one of its own
            // callbacks.
            if (host.state().relaunchPending)
                relaunch(relaunches);
            auto& loop = platform::RunLoop::main();
            // Nothing pending: sleep until a post from another program (or a signal) wakes the loop.
            if (!loop.runOne())
                loop.clock().waitUntil(loop.nowNanos() + platform::nanos(3600));
        }
        // Comes before the host ends, because the hooks and libraries are read from it.
        writeStatus(false);
    } catch (const std::exception& e) {
        m_err << "duskwell springboard: " << e.what() << "\n";
        status = 1;
    }
    springboard::Host::end();
    return status;
}

} // namespace sim
