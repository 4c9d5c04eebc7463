#pragma once
// PhoneSession: one simulated phone in wall-clock time, driven by the thread that calls run()
// (the main thread: the only one that touches the simulated process).
//
// start() makes the device as `duskwell run` makes it, but on a platform::WallClock: the
// folder given (kept afterwards) or a fresh one (removed afterwards), the extension and its
// images laid out in it, its date the real date now; then it boots the SpringBoard stand-in
// with the extension. run() then turns the phone's main loop until stop(): the host's events
// as they fall due, the tasks that arrive through queue() (each one turn of the run loop,
// with the layout pass after it), and a relaunch between turns whenever one was asked for. It
// draws a frame whenever something happened or an animation is under way, at most 30 a
// second, and hands it to the encoder; the read-out goes to the hub whenever it changed.
// An exception from the host or the extension is reported on stderr and the phone goes on.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <foundation/Clock.h>
#include <foundation/Device.h>

#include "FrameEncoder.h"
#include "FrameHub.h"
#include "MainQueue.h"
#include "StateReadout.h"

namespace sim::serve {

struct PhoneOptions {
    std::optional<std::filesystem::path> deviceFolder;
    std::filesystem::path extensionLibrary; // libDuskwell.so
    std::filesystem::path assetsFolder;     // the source tree's assets/Duskwell
    double scale = 2;                       // frame pixels per screen point
    std::string timeZone = "UTC";
};

class PhoneSession {
public:
    static constexpr std::chrono::milliseconds kFrameInterval{33};

    PhoneSession(PhoneOptions options, FrameHub& hub);
    ~PhoneSession();
    PhoneSession(const PhoneSession&) = delete;
    PhoneSession& operator=(const PhoneSession&) = delete;

    // Throws std::runtime_error when the device cannot be made or the host does not boot.
    void start();
    void run();
    // Thread-safe; run() returns soon after.
    void stop();

    MainQueue& queue() { return m_queue; }
    const platform::ScreenModel& screen() const { return m_screen; }
    const std::filesystem::path& deviceFolder() const { return m_deviceFolder; }

private:
    void prepareDevice();
    void perform(const MainQueue::Task& task);
    bool runDueEvents();
    void drawFrame();
    void publishState();
    int64_t clockNanosAfter(std::chrono::steady_clock::duration real) const;

    PhoneOptions m_options;
    FrameHub& m_hub;
    FrameEncoder m_encoder;
    MainQueue m_queue;
    platform::WallClock* m_clock = nullptr; // owned by the device
    platform::ScreenModel m_screen;
    std::filesystem::path m_deviceFolder;
    bool m_ownsFolder = false;
    bool m_started = false;
    std::atomic<bool> m_stopping{false};
    std::optional<StateReadout> m_readout;
    std::string m_lastState;
};

} // namespace sim::serve
