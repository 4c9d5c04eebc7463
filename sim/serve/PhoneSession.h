#pragma once
// PhoneSession: one simulated phone in wall-clock time, driven by the thread that calls run()
// (the main thread: the only one that touches the simulated process).
//
// start() makes the device as `duskwell run` makes it, but on a platform::WallClock: the
// folder given (kept afterwards) or a fresh one (removed afterwards), the extension, its
// images and the settings pane laid out in it, its date the real date now; then it boots the
// SpringBoard stand-in with the extension (holding the device's SpringBoard lock, as
// `duskwell springboard` does, so that one of them runs on a device at a time), reachable by
// the Darwin posts of the device's other programs (the Settings pane's respring among them).
// run() then turns the phone's main loop until stop(): the host's events as they fall due, the
// deliveries of those posts, the tasks that arrive through queue() (each one turn of the run
// loop, with the layout pass after it), and a relaunch between turns whenever one was asked
// for. It draws a frame whenever something happened or an animation is under way, at most 30
// a second, and hands it to the encoder, which reduces, encodes and publishes it on a thread
// of its own; the read-out goes to the hub whenever it changed. An exception from the host or
// the extension is reported on stderr and the phone goes on.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <foundation/Clock.h>
#include <foundation/Device.h>
#include <foundation/FileLock.h>

#include <layout/ProjectFiles.h>

#include "FrameEncoder.h"
#include "FrameHub.h"
#include "MainQueue.h"
#include "StateReadout.h"

namespace sim::serve {

struct PhoneOptions {
    std::optional<std::filesystem::path> deviceFolder;
    ProjectFiles files; // what is laid out in the device
    // Frame pixels per screen point, wished for: frames are drawn at the screen's own scale
    // (cheapest: its pictures need no resampling) and reduced by the whole factor that comes
    // nearest (an iPhone X's 3 becomes 1.5 with the default).
    double scale = 1.5;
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
    void takeDeviceLock();
    void perform(const MainQueue::Task& task);
    void runDueEvents();
    void watchTurns();
    void drawFrame();
    void publishState();
    int64_t clockNanosAfter(std::chrono::steady_clock::duration real) const;

    PhoneOptions m_options;
    FrameHub& m_hub;
    std::optional<FrameEncoder> m_encoder; // made at start(), once the screen's scale is known
    MainQueue m_queue;
    platform::WallClock* m_clock = nullptr; // owned by the device
    platform::ScreenModel m_screen;
    std::filesystem::path m_deviceFolder;
    bool m_ownsFolder = false;
    bool m_started = false;
    platform::FileLock m_lock; // the device's SpringBoard lock, for the session's life
    std::atomic<bool> m_stopping{false};
    std::optional<StateReadout> m_readout;
    unsigned m_watchedProcess = 0; // the process whose run loop tells m_turned
    bool m_turned = false;         // the run loop turned since the last look
    std::string m_lastState;
};

} // namespace sim::serve
