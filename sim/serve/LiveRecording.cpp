/*
 * Lets other threads work a recorder that belongs to the main thread. act and download post a task
 * and wait on a future for up to m_timeout; settingChanged and respringDone post and return at
 * once. controlDone and beginNow touch the recorder directly, so they must already be on the main
 * thread. The two atomics mirror the recorder's state, which lets describe answer without going
 * through the queue.
 */
#include "LiveRecording.h"

#include <future>
#include <memory>

#include <foundation/Device.h>

#include "ControlArgs.h"
#include "Controls.h"

namespace sim::serve {

namespace {

TimeReply refusal(int status, const std::string& message) { return {status, message + "\n", "text/plain; charset=utf-8", {}}; }

} // namespace

double LiveRecording::clockNow() { return platform::Device::current().clock().now(); }

void LiveRecording::beginNow()
{
    RecordedSetup setup = SessionRecorder::captureSetup();
    // How far the setup's date lies past the device's start date: 1000 and 1012.5 give 12.5. It is
    // worked out before setup is moved away.
    const double clockAtDate = setup.date - platform::Device::current().startDate;
    m_recorder.begin(std::move(setup), clockAtDate);
    m_recording = true;
    m_actions = 0;
}

std::string LiveRecording::textNow() const { return m_recorder.text(SessionRecorder::captureEnd(), clockNow()); }

TimeReply LiveRecording::describe()
{
    return {200, nlohmann::json{{"mode", "live"}, {"recording", m_recording.load()}, {"actions", m_actions.load()}}.dump(), "application/json", {}};
}

TimeReply LiveRecording::act(std::string_view body)
{
    bool on = false;
    try {
        ControlArgs args(body);
        on = args.boolean("record");
        args.finish();
    } catch (const BadArgument& e) {
        return refusal(400, std::string("time: ") + e.what());
    }
    // Shared with the task, which may still run after this call has timed out and returned; a
    // promise on this stack would be gone by then.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    const bool posted = m_phone.post([this, on, done] {
        if (on)
            beginNow();
        else {
            m_recorder.end();
            m_recording = false;
        }
        done->set_value();
    });
    if (!posted || future.wait_for(m_timeout) != std::future_status::ready)
        return refusal(503, "the phone is not answering");
    return describe();
}

TimeReply LiveRecording::download()
{
    auto text = std::make_shared<std::promise<std::string>>();
    auto future = text->get_future();
    const bool posted = m_phone.post([this, text] {
        try {
            // Without a setup the text is empty, which becomes the 404 below.
            text->set_value(m_recorder.hasSetup() ? textNow() : std::string());
        } catch (const std::exception& e) {
            // Carried to the waiting thread, where get() throws it again and it is answered as a
            // 500.
            text->set_exception(std::current_exception());
        }
    });
    if (!posted || future.wait_for(m_timeout) != std::future_status::ready)
        return refusal(503, "the phone is not answering");
    std::string scenario;
    try {
        scenario = future.get();
    } catch (const std::exception& e) {
        return refusal(500, std::string("the recording could not be written: ") + e.what());
    }
    if (scenario.empty())
        return refusal(404, "nothing has been recorded; switch Record on first");
    return {200, std::move(scenario), "text/plain; charset=utf-8", "session.scenario"};
}

void LiveRecording::controlDone(std::string_view name, std::string_view body)
{
    if (!m_recorder.isRecording())
        return;
    // This parse does not throw: bad JSON gives a discarded value, which is no object, so nothing
    // is recorded.
    auto args = nlohmann::json::parse(body, nullptr, false);
    if (!args.is_object())
        return;
    std::optional<std::string> id;
    if (name == "notify" && !Controls::lastNotificationIdentifier().empty())
        id = Controls::lastNotificationIdentifier();
    m_recorder.control(name, args, clockNow(), id);
    m_actions = m_recorder.lines().size();
}

void LiveRecording::settingChanged(const std::string& key, const nlohmann::json& value)
{
    // Key and value are copied because the caller's references may end before the task runs. The
    // clock is read when the task runs, not when it is posted.
    m_phone.post([this, key, value] {
        m_recorder.setting(key, value, clockNow());
        m_actions = m_recorder.lines().size();
    });
}

void LiveRecording::respringDone()
{
    m_phone.post([this] {
        m_recorder.paneRespring(clockNow());
        m_actions = m_recorder.lines().size();
    });
}

} // namespace sim::serve
