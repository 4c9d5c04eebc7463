// The time controls' routes on a real loopback socket: what reaches the panel, what a recording
// hears of the controls and the pane, and what a played scenario's read-only panel refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include <httplib.h>

#include <foundation/Device.h>

#include <serve/HttpFrontEnd.h>

namespace sim::serve {
namespace {

// Records what the routes hand to the panel: bodies posted to /time go to acts, and finished
// controls, changed settings and resprings go to done as one string each, so a test can compare
// both their content and their order.
class FakeTime final : public TimePanel {
public:
    // Reads the flag on every call; a test sets it before start() so that the server meets a
    // played scenario from its first request.
    bool readOnly() const override { return playing; }
    TimeReply describe() override { return {200, R"({"mode":"test"})", "application/json", {}}; }
    TimeReply act(std::string_view body) override
    {
        acts.emplace_back(body);
        return {204, {}, "text/plain", {}};
    }
    TimeReply download() override { return {200, "boot\n", "text/plain; charset=utf-8", "session.scenario"}; }
    void controlDone(std::string_view name, std::string_view body) override { done.push_back(std::string(name) + " " + std::string(body)); }
    // dump() gives compact JSON, so true stored under "hours" is kept as "setting hours true".
    void settingChanged(const std::string& key, const nlohmann::json& value) override { done.push_back("setting " + key + " " + value.dump()); }
    void respringDone() override { done.emplace_back("respring"); }

    bool playing = false;
    std::vector<std::string> acts, done;
};

// Accepts every key except "nope" and counts only accepted changes, so a count of zero shows that
// no change got as far as the pane.
class FakePane final : public SettingsPanel {
public:
    Description describe() override { return nlohmann::json{{"sections", nlohmann::json::array()}}; }
    std::optional<ControlError> change(const std::string& key, const nlohmann::json&) override
    {
        if (key == "nope")
            return ControlError{400, "no control stores \"nope\""};
        ++changes;
        return std::nullopt;
    }
    std::optional<ControlError> respring() override { return std::nullopt; }
    int changes = 0;
};

class TimeRoutes : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, and bind() returns the one it chose. If binding
    // fails, port becomes -1 and the requests that follow cannot connect.
    void start(TimePanel* panel)
    {
        front.setTimePanel(panel);
        port = front.bind("127.0.0.1", 0).valueOr(-1);
        front.start();
    }
    // Makes a new client for each use; the five-second read timeout keeps an unanswered request
    // from hanging the run.
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        return c;
    }
    // Returns the HTTP status, or -1 when no response came at all, so a broken connection never
    // equals an expected status.
    int post(const std::string& path, const std::string& body, const char* type = "application/json") const
    {
        auto r = client().Post(path, body, type);
        return r ? r->status : -1;
    }

    // The callback does nothing, so queued tasks wait until a test takes them out itself. The
    // queue, hub and pane are declared before the front end because it is constructed from them
    // and must be destroyed before them.
    MainQueue queue{[] {}};
    FrameHub hub{2};
    FakePane pane;
    HttpFrontEnd front{queue, hub, Controls(platform::ScreenModel{}), &pane};
    int port = 0;
};

TEST_F(TimeRoutes, WithoutAPanelThereAreNone)
{
    start(nullptr);
    auto r = client().Get("/time");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(post("/time", R"({"record": true})"), 404);
    EXPECT_EQ(client().Get("/time/scenario")->status, 404);
}

TEST_F(TimeRoutes, TheLivePanelHearsTheRequestsThePaneAndItsDownloadIsAFile)
{
    FakeTime time;
    start(&time);
    auto described = client().Get("/time");
    ASSERT_TRUE(described);
    EXPECT_EQ(described->status, 200);
    EXPECT_EQ(described->body, R"({"mode":"test"})");
    EXPECT_EQ(post("/time", R"({"record": true})"), 204);
    EXPECT_EQ(time.acts, std::vector<std::string>{R"({"record": true})"});
    // The server's own refusals still come first.
    EXPECT_EQ(post("/time", R"({"record": true})", "text/plain"), 415);
    // Still the one earlier entry: the request refused for its content type never reached act().
    EXPECT_EQ(time.acts.size(), 1u);

    auto file = client().Get("/time/scenario");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->get_header_value("Content-Disposition"), "attachment; filename=\"session.scenario\"");
    EXPECT_EQ(file->body, "boot\n");

    EXPECT_EQ(post("/settings", R"({"key": "hours", "value": true})"), 204);
    EXPECT_EQ(post("/settings", R"({"key": "nope", "value": true})"), 400);
    EXPECT_EQ(post("/settings/respring", "{}"), 204);
    // The refused "nope" change leaves no entry, and the two successes appear in the order they
    // were posted.
    EXPECT_EQ(time.done, (std::vector<std::string>{"setting hours true", "respring"}));
    // A control is heard once the main thread has run it, not when it was merely queued: the
    // clock's speed needs only a device with a wall clock.
    EXPECT_EQ(post("/control/speed", R"({"factor": 10})"), 204);
    // The 204 answers for the queueing only; done still holds just the setting and the respring.
    EXPECT_EQ(time.done.size(), 2u);
    const auto folder = std::filesystem::path(::testing::TempDir()) / "time-routes-device";
    std::filesystem::create_directories(folder);
    auto clock = std::make_unique<platform::WallClock>();
    // The reference is taken before the pointer is moved into the device, and it is good only
    // while that device lives, so the speed is read before the device is replaced by none.
    platform::WallClock& wall = *clock;
    platform::Device::setCurrent(std::make_unique<platform::Device>(folder, std::move(clock)));
    // The test plays the main thread here: it takes the queued tasks and runs them itself, which
    // changes the clock and then reports the control.
    for (auto& task : queue.take())
        task();
    EXPECT_EQ(wall.speed(), 10);
    platform::Device::setCurrent(nullptr);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(time.done.back(), R"(speed {"factor": 10})");
}

TEST_F(TimeRoutes, APlayedScenarioRefusesTheControlsAndThePane)
{
    FakeTime time;
    time.playing = true;
    start(&time);
    EXPECT_EQ(post("/control/sleep", "{}"), 403);
    EXPECT_EQ(post("/control/touch", R"({"phase": "down", "x": 1, "y": 1})"), 403);
    // Refused controls are not queued either, so none of them could run later.
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(post("/settings", R"({"key": "hours", "value": true})"), 403);
    EXPECT_EQ(post("/settings/respring", "{}"), 403);
    EXPECT_EQ(pane.changes, 0);
    EXPECT_TRUE(time.done.empty());
    // Its own transport goes on.
    EXPECT_EQ(post("/time", R"({"do": "pause"})"), 204);
    EXPECT_EQ(time.acts.size(), 1u);
}

} // namespace
} // namespace sim::serve
