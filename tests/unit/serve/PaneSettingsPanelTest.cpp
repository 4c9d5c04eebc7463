// The panel's side of the pane's process, against stand-in programs that answer, refuse, hang,
// die or never load: each failure is a 503 saying why, and the next request starts afresh.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <serve/PaneSettingsPanel.h>

namespace sim::serve {
namespace {

using namespace std::chrono_literals;

// Started as `PROGRAM serve --pane-process DEVICE`; counts its starts in DEVICE/starts.
constexpr const char* kPane = R"sh(#!/bin/sh
echo start >> "$3/starts"
echo '{"ready": true}'
while IFS= read -r line; do
  case "$line" in
    *describe*) echo '{"sections": [{"title": "Duskwell", "subtitle": null, "rows": []}]}' ;;
    *'"hang"'*) exec sleep 30 ;;
    *'"die"'*) exit 3 ;;
    *'"refuse"'*) echo '{"status": 400, "error": "refuse takes a boolean (true or false)"}' ;;
    *) echo '{"ok": true}' ;;
  esac
done
)sh";

// Writes an error where the readiness line is expected and exits without reading a request.
constexpr const char* kBrokenPane = R"sh(#!/bin/sh
echo '{"error": "/Library/PreferenceBundles/DuskwellPrefs.bundle: no Info.plist"}'
exit 1
)sh";

class PaneSettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time from sharing a
        // folder, and with it a count of starts.
        folder = std::filesystem::temp_directory_path() / ("serve-pane-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Writes the script to a fixed name in the test's folder and makes it executable; a second
    // call in the same test would replace the first script.
    std::filesystem::path program(const char* text)
    {
        auto p = folder / "pane.sh";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before anything runs it.
        std::ofstream(p) << text;
        ::chmod(p.c_str(), 0755);
        return p;
    }
    // One line stands for one start. If no program ever ran, the file does not exist, the first
    // read fails and the count is 0.
    int starts() const
    {
        std::ifstream in(folder / "starts");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            ++n;
        return n;
    }
    std::filesystem::path folder;
};

TEST_F(PaneSettingsPanelTest, PassesAnswersOnAndKeepsARefusalsStatus)
{
    PaneSettingsPanel panel(program(kPane), folder, 2000ms);
    auto shown = panel.describe();
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(shown));
    EXPECT_EQ(std::get<nlohmann::json>(shown)["sections"][0]["title"], "Duskwell");
    // An empty result means the change was taken; otherwise it holds the error.
    EXPECT_FALSE(panel.change("hours", true));
    EXPECT_FALSE(panel.respring());
    // The script picks its reply by the quoted key in the request line, so "refuse" brings its
    // 400, and status and message must both come through unchanged.
    auto refused = panel.change("refuse", 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->message, "refuse takes a boolean (true or false)");
    // A value of no control's kind never reaches the pane.
    auto odd = panel.change("hours", nlohmann::json::array());
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->status, 400);
    EXPECT_EQ(starts(), 1); // one process served them all
}

TEST_F(PaneSettingsPanelTest, APaneThatHangsIsEndedAndTheNextRequestStartsAnother)
{
    // The limit is short because this test has to wait it out once in full.
    PaneSettingsPanel panel(program(kPane), folder, 300ms);
    const auto start = std::chrono::steady_clock::now();
    auto hung = panel.change("hang", true);
    ASSERT_TRUE(hung);
    EXPECT_EQ(hung->status, 503);
    EXPECT_NE(hung->message.find("no answer in time"), std::string::npos);
    // The script sleeps for 30 s, so returning within 5 s shows that the panel gave up on it and
    // did not wait for it to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(std::holds_alternative<nlohmann::json>(panel.describe()));
    // One start for the process that hung and one for the process that answered describe.
    EXPECT_EQ(starts(), 2);
}

TEST_F(PaneSettingsPanelTest, APaneThatDiesIsStartedAgain)
{
    PaneSettingsPanel panel(program(kPane), folder, 2000ms);
    // The script exits on this key without a reply, which must be told apart from a timeout: the
    // message says that it ended.
    auto died = panel.change("die", true);
    ASSERT_TRUE(died);
    EXPECT_EQ(died->status, 503);
    EXPECT_NE(died->message.find("ended"), std::string::npos);
    // The same panel object is used again and needs no call in between to recover.
    EXPECT_FALSE(panel.change("hours", false));
    EXPECT_EQ(starts(), 2);
}

TEST_F(PaneSettingsPanelTest, SaysWhyAPaneDoesNotLoadOrCannotStart)
{
    // The program does start here, but its first line is an error; the reason in that line has to
    // reach the caller inside the 503.
    PaneSettingsPanel broken(program(kBrokenPane), folder, 2000ms);
    auto shown = broken.describe();
    ASSERT_TRUE(std::holds_alternative<ControlError>(shown));
    EXPECT_EQ(std::get<ControlError>(shown).status, 503);
    EXPECT_NE(std::get<ControlError>(shown).message.find("no Info.plist"), std::string::npos);

    // Nothing exists at this path, so the failure comes before any line could be read.
    PaneSettingsPanel missing(folder / "no-such-program", folder, 2000ms);
    auto none = missing.respring();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 503);
    EXPECT_NE(none->message.find("cannot be started"), std::string::npos);
}

} // namespace
} // namespace sim::serve
