#pragma once
// LiveRecording: the live phone's Record switch and its saved scenario (a TimePanel). The
// recorder lives on the main thread: a switch, a setting or a save is handed to it through the
// phone's queue, and a save waits for its text (503 when the phone does not answer within the
// timeout). POST /time {"record": true} begins a recording with the setup as it stands then
// (a recording already on begins again), {"record": false} ends it; GET /time/scenario downloads
// the scenario of the latest recording, its end checked as the phone stands at the download
// (404 before any recording). `serve --record FILE` begins one at start (beginNow()) and
// writes it when the phone stops (textNow()), both on the main thread.
#include <atomic>
#include <chrono>
#include <string>

#include "MainQueue.h"
#include "SessionRecorder.h"
#include "TimePanel.h"

namespace sim::serve {

class LiveRecording final : public TimePanel {
public:
    explicit LiveRecording(MainQueue& phone, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
        : m_phone(phone), m_timeout(timeout)
    {
    }

    bool readOnly() const override { return false; }
    TimeReply describe() override;
    TimeReply act(std::string_view body) override;
    TimeReply download() override;
    void controlDone(std::string_view name, std::string_view body) override;
    void settingChanged(const std::string& key, const nlohmann::json& value) override;
    void respringDone() override;

    // Main thread.
    void beginNow();
    std::string textNow() const;
    bool hasRecording() const { return m_recorder.hasSetup(); }

private:
    static double clockNow();

    MainQueue& m_phone;
    const std::chrono::milliseconds m_timeout;
    SessionRecorder m_recorder; // main thread only
    std::atomic<bool> m_recording{false};
    std::atomic<size_t> m_actions{0};
};

} // namespace sim::serve
