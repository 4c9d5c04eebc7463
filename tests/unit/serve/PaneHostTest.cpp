// The settings pane's own process, run in this one: the real pane bundle installed in a device,
// asked in JSON lines. What it describes is the pane the Settings app shows; what it sets, the
// pane's controls store in the preference file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <foundation/Device.h>
#include <foundation/PropertyListFile.h>
#include <serve/PaneHost.h>
#include <springboard/DeviceLayout.h>

namespace sim::serve {
namespace {

// Every test gets a device folder of its own with the pane installed, so no stored preference
// reaches another test. The current device is process-wide: it is set just around the steps that
// need it and cleared again.
class PaneHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/dw-serve-pane-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // Symbolic links are resolved here, since a temporary folder may itself be reached through
        // one; later paths are all built on the real one.
        device = std::filesystem::canonical(tmpl);
        // The layout below is made from the current device, so one on the new folder must be
        // current before installing.
        platform::Device::setCurrent(std::make_unique<platform::Device>(device, std::make_unique<platform::VirtualClock>()));
        ASSERT_TRUE(springboard::DeviceLayout(platform::Device::current()).installPreferenceBundle(DW_PANE_BUNDLE, DW_PANE_ENTRY));
        // PaneHost::run gets the folder alone; no device from the set-up stays current when a test
        // calls it.
        platform::Device::setCurrent(nullptr);
    }
    void TearDown() override { std::filesystem::remove_all(device); }

    // Each request line's answer, after the first line (the pane's readiness).
    std::vector<nlohmann::json> ask(const std::vector<std::string>& lines, int* status = nullptr)
    {
        // The requests are all written before the pane runs, each ended by a line feed because the
        // pane is asked line by line.
        std::string input;
        for (auto& l : lines)
            input += l + "\n";
        std::istringstream in(input);
        std::ostringstream out;
        // The call returns once the input is used up, or earlier if the pane cannot load, so the
        // whole conversation is in `out` by then.
        const int s = PaneHost::run(device, in, out);
        if (status)
            *status = s;
        std::vector<nlohmann::json> answers;
        std::istringstream written(out.str());
        // Parsing throws on a line that is not JSON, so any stray output among the answers fails
        // the test.
        for (std::string line; std::getline(written, line);)
            answers.push_back(nlohmann::json::parse(line));
        return answers;
    }
    std::filesystem::path device;
};

TEST_F(PaneHostTest, DescribesThePaneSectionBySectionWithWhatEachControlShows)
{
    auto answers = ask({R"({"op": "describe"})"});
    // The readiness line comes first, so one request gives two answers and the description is at
    // index 1.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], nlohmann::json({{"ready", true}}));
    const auto& sections = answers[1]["sections"];
    // This has to stop the test on a wrong count: the checks below index a const array, where
    // going past the end is undefined.
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[0]["title"], "Duskwell");
    EXPECT_EQ(sections[0]["rows"][0], nlohmann::json({{"kind", "switch"}, {"key", "enable"}, {"title", "Enable"},
                                                      {"subtitle", "Enable or disable Duskwell."}, {"value", true}}));
    const auto& start = sections[4]["rows"][2];
    EXPECT_EQ(start["kind"], "slider");
    EXPECT_EQ(start["key"], "startSlider");
    EXPECT_EQ(start["minimum"], 1.0);
    EXPECT_EQ(start["maximum"], 24.0);
    EXPECT_EQ(sections[2]["rows"][2]["value"], "#ff0000"); // a colour picker shows its default
    EXPECT_TRUE(sections[5]["title"].is_null());            // the link's section has no header
    EXPECT_EQ(sections[5]["rows"][0]["kind"], "link");
    EXPECT_EQ(sections[5]["rows"][0]["title"], "Respring");
}

TEST_F(PaneHostTest, SetsThroughTheControlsWhichStoreInThePreferenceFile)
{
    // Values go in as text and come back typed: "true" is described as the boolean true and "0.25"
    // as the number 0.25.
    auto answers = ask({R"({"op": "set", "key": "hours", "value": "true"})", R"({"op": "set", "key": "brightness", "value": "0.25"})",
                        R"({"op": "describe"})"});
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[1], nlohmann::json({{"ok", true}}));
    EXPECT_EQ(answers[2], nlohmann::json({{"ok", true}}));
    EXPECT_EQ(answers[3]["sections"][2]["rows"][0]["value"], true);
    EXPECT_EQ(answers[3]["sections"][2]["rows"][1]["value"], 0.25);

    // The preference file is named by its path on the phone, so a device on the same folder has to
    // be current while it is read.
    platform::Device::setCurrent(std::make_unique<platform::Device>(device, std::make_unique<platform::VirtualClock>()));
    auto file = platform::PropertyListFile::read("/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist");
    // Cleared before the first check that can leave the test, so that a failure does not leave
    // this device current for the next one.
    platform::Device::setCurrent(nullptr);
    // The dictionary belongs to `file`, which must stay in scope as long as `dict` is used.
    const platform::PropertyList::Dictionary* dict = file ? file->asDictionary() : nullptr;
    if (!dict) {
        ADD_FAILURE() << "the pane wrote no preference file";
        return;
    }
    auto hours = dict->find("hours");
    auto brightness = dict->find("brightness");
    ASSERT_TRUE(hours != dict->end() && brightness != dict->end());
    // Each accessor gives a pointer, tested before use, so a value stored as another kind fails
    // the check instead of crashing the test.
    const bool* on = hours->second.asBoolean();
    const double* level = brightness->second.asReal();
    EXPECT_TRUE(on && *on);                // a switch stores a boolean
    EXPECT_EQ(level ? *level : -1, 0.25); // a slider a real
}

TEST_F(PaneHostTest, RefusesWhatNoControlTakesAndGoesOn)
{
    // The requests fail in different ways: no JSON, an unknown op, an unknown key, a word that is
    // no boolean, a number the slider refuses and a missing value. The last one is valid and
    // proves the loop survived.
    auto answers = ask({"not json", R"({"op": "launch"})", R"({"op": "set", "key": "nope", "value": "true"})",
                        R"({"op": "set", "key": "hours", "value": "maybe"})", R"({"op": "set", "key": "brightness", "value": "7"})",
                        R"({"op": "set", "key": "hours"})", R"({"op": "describe"})"});
    ASSERT_EQ(answers.size(), 8u);
    // An unknown key is a bad argument (400) like a bad value; an unknown request is no such thing (404).
    const int statuses[] = {400, 404, 400, 400, 400, 400};
    // Answer 0 is the readiness line, so the answer to request i is at i + 1.
    for (size_t i = 0; i < std::size(statuses); ++i) {
        EXPECT_EQ(answers[i + 1]["status"], statuses[i]) << answers[i + 1];
        EXPECT_TRUE(answers[i + 1]["error"].is_string()) << answers[i + 1];
    }
    EXPECT_TRUE(answers[7].contains("sections")); // still answering
}

TEST_F(PaneHostTest, SaysSoWhenThePaneIsNotInstalled)
{
    // This takes away the bundle that SetUp installed but keeps the device folder itself, so it is
    // the loading of the pane that fails.
    std::filesystem::remove_all(device / "Library");
    int status = 0;
    auto answers = ask({R"({"op": "describe"})"}, &status);
    EXPECT_EQ(status, 1);
    // The error stands in place of the readiness line, and the waiting describe request gets no
    // answer of its own.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0]["error"].is_string());
}

} // namespace
} // namespace sim::serve
