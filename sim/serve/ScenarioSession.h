#pragma once
// ScenarioSession: `serve --scenario FILE`, the page's phone playing a scenario in virtual time
// instead of the live one (a TimePanel, read-only: the phone's controls and pane are refused).
//
// start() runs the player process (ScenarioPlayer, `serve --player-process`), which plays the
// scenario once and answers its timeline; run() then drives the transport on the calling thread
// until stop(): POST /time {"do": "seek", "time": T}, {"do": "play", "speed": 1, 10, 60 or 0
// (as fast as it draws: from one step to the next, a minute at most, a frame each)},
// {"do": "pause"}, {"do": "step", "by": 1 or -1} (to the next or previous step's time). Each
// instant shown is asked of a worker forked from the nearest checkpoint at or before it; a
// worker that is already there and not past it goes on instead, so playing forward costs only
// the stretch played. What it answers goes to the hub: the frame, the read-out, and "position"
// ({time, duration, playing, speed}). A worker that does not answer within the timeout is given
// up and the next instant starts a fresh one; the player process ends with the session.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FrameHub.h"
#include "LineChannel.h"
#include "MainQueue.h"
#include "TimePanel.h"

namespace sim::serve {

struct ScenarioSessionOptions {
    std::filesystem::path scenario;
    std::filesystem::path program; // this command, run as the player process
    int reduction = 1;
    double screenWidth = 375, screenHeight = 812, screenScale = 3; // the scenario's device
    std::chrono::milliseconds answerTimeout{30000};
    std::chrono::milliseconds firstPlayTimeout{300000};
};

class ScenarioSession final : public TimePanel {
public:
    ScenarioSession(ScenarioSessionOptions options, FrameHub& hub);
    ~ScenarioSession() override;
    ScenarioSession(const ScenarioSession&) = delete;
    ScenarioSession& operator=(const ScenarioSession&) = delete;

    // Throws std::runtime_error when the player cannot start or its first play fails.
    void start();
    void run();
    void stop();
    MainQueue& queue() { return m_queue; }

    bool readOnly() const override { return true; }
    TimeReply describe() override;
    TimeReply act(std::string_view body) override;
    TimeReply download() override;

private:
    struct Checkpoint {
        double time;
    };
    void show(double time);
    bool ask(double time, nlohmann::json& reply);
    void dropWorker();
    void publishPosition();
    double nextStop(double after) const;
    double stepFrom(double time, int by) const;
    void endPlayer();

    ScenarioSessionOptions m_options;
    FrameHub& m_hub;
    MainQueue m_queue;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_stopping = false; // under m_wakeMutex

    pid_t m_pid = -1;
    std::vector<LineChannel> m_channels; // 0: the first play; k + 1: checkpoint k
    std::string m_timeline;              // the describe() answer, fixed once started
    double m_duration = 0;
    std::vector<Checkpoint> m_checkpoints;
    std::vector<double> m_stepTimes; // distinct, ascending

    // Main thread.
    int m_worker = -1; // the checkpoint whose worker is alive
    double m_workerAt = 0;
    bool m_workerSpent = false; // stopped inside a step: it cannot go on
    double m_position = 0, m_target = 0;
    bool m_playing = false, m_dirty = true;
    double m_speed = 1; // 0: as fast as it draws
    double m_playFrom = 0;
    std::chrono::steady_clock::time_point m_playSince;
};

} // namespace sim::serve
