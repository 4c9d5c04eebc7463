// The phone in wall-clock time, driven on a thread of its own as `serve` drives it: the real
// extension booted in a fresh device, controls posted from another thread, frames and the
// read-out published as the screen changes, and a failing control that stops nothing.
#include <gtest/gtest.h>

#include <thread>

#include <foundation/Device.h>
#include <serve/Controls.h>
#include <serve/PhoneSession.h>

namespace sim::serve {
namespace {

using namespace std::chrono_literals;

class PhoneSessionTest : public ::testing::Test {
protected:
    static PhoneOptions options()
    {
        PhoneOptions o;
        o.files = {DW_EXTENSION, DW_ASSETS, DW_PANE_BUNDLE, DW_PANE_ENTRY};
        o.scale = 1; // small frames: the test reads them
        return o;
    }
    void SetUp() override
    {
        thread = std::thread([this] {
            try {
                phone.start();
            } catch (const std::exception& e) {
                startError = e.what();
            }
            started = true;
            if (startError.empty())
                phone.run();
        });
        for (int i = 0; i < 1000 && !started; ++i)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(started);
        ASSERT_EQ(startError, "");
    }
    void TearDown() override
    {
        phone.stop();
        thread.join();
    }
    void control(const char* name, const char* body)
    {
        auto action = std::get<Controls::Action>(Controls(phone.screen()).prepare(name, body));
        phone.queue().post([action] { action(dynamic_cast<platform::WallClock&>(platform::Device::current().clock())); });
    }
    // Waits for the read-out to say `value` at `key`.
    bool stateSays(const char* key, const nlohmann::json& value, std::chrono::milliseconds timeout = 5s)
    {
        for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
            auto state = hub.latest("state");
            if (!state.empty() && nlohmann::json::parse(state)[key] == value)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    bool frameChangesFrom(const std::string& frame, std::chrono::milliseconds timeout = 3s)
    {
        for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
            if (auto now = hub.latest("frame"); !now.empty() && now != frame)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    FrameHub hub{4};
    PhoneSession phone{options(), hub};
    std::thread thread;
    std::atomic<bool> started{false};
    std::string startError;
};

TEST_F(PhoneSessionTest, BootsTheExtensionAndShowsItsScreenAsItChanges)
{
    EXPECT_TRUE(std::filesystem::exists(phone.deviceFolder() / "Library/MobileSubstrate/DynamicLibraries/Duskwell.dylib"));
    EXPECT_TRUE(std::filesystem::exists(phone.deviceFolder() / "Library/PreferenceBundles/DuskwellPrefs.bundle"));
    auto screen = nlohmann::json::parse(hub.latest("screen"));
    EXPECT_EQ(screen["pixelWidth"], 375); // an iPhone X's 3 pixels a point, reduced to 1
    EXPECT_EQ(screen["pixelHeight"], 812);
    ASSERT_TRUE(stateSays("asleep", false));
    ASSERT_TRUE(frameChangesFrom(""));

    const std::string lockScreen = hub.latest("frame");
    control("power", R"({"state": "charging"})");
    EXPECT_TRUE(stateSays("batteryState", 2));
    EXPECT_TRUE(frameChangesFrom(lockScreen)); // the charging animation
    ASSERT_TRUE(stateSays("animating", false, 10s));
    const std::string before = hub.latest("frame");
    control("sleep", "{}");
    EXPECT_TRUE(stateSays("asleep", true));
    EXPECT_TRUE(stateSays("fadeTimer", true));
    EXPECT_TRUE(frameChangesFrom(before)); // the nightstand face
}

TEST_F(PhoneSessionTest, AControlThatFailsStopsNothing)
{
    phone.queue().post([] { throw std::runtime_error("a control gone wrong"); });
    control("power", R"({"state": "full", "level": 1})");
    EXPECT_TRUE(stateSays("batteryState", 3));
    EXPECT_TRUE(stateSays("batteryLevel", 1.0));
}

TEST_F(PhoneSessionTest, TheClockRunsAtTheSpeedAskedForAndJumps)
{
    ASSERT_TRUE(stateSays("clockSpeed", 1.0));
    const double date = nlohmann::json::parse(hub.latest("state"))["date"];
    control("jump", R"({"seconds": 7200})");
    control("speed", R"({"factor": 60})");
    EXPECT_TRUE(stateSays("clockSpeed", 60.0));
    // Half a minute of the phone's time passes in half a second at 60x, in 30 s at 1x: the
    // read-out (refreshed every second at least) shows it within 3 s only at the speed asked.
    const auto since = std::chrono::steady_clock::now();
    double later = date;
    while (later - date < 7200 + 30 && std::chrono::steady_clock::now() - since < 3s) {
        std::this_thread::sleep_for(20ms);
        later = nlohmann::json::parse(hub.latest("state"))["date"];
    }
    EXPECT_GE(later - date, 7200 + 30);
    EXPECT_LT(later - date, 7200 + 600);
}

TEST(PhoneSession, RemovesTheDeviceFolderItMade)
{
    FrameHub hub(1);
    std::filesystem::path folder;
    {
        PhoneOptions o;
        o.files = {DW_EXTENSION, DW_ASSETS, DW_PANE_BUNDLE, DW_PANE_ENTRY};
        PhoneSession phone(o, hub);
        phone.start();
        folder = phone.deviceFolder();
        EXPECT_TRUE(std::filesystem::exists(folder));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace sim::serve
