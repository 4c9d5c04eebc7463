// What a recording writes must read back, through the scenario parser, as the same session:
// every kind of action as the step that replays it, at its time; the setup as it stood; the
// end as expectations.
#include <gtest/gtest.h>

#include <scenario/Parser.h>
#include <serve/SessionRecorder.h>

namespace sim::serve {
namespace {

// One action as it is given to the recorder, and the step that must come back from the parser. For
// a setting, `args` is the bare JSON value and not an object.
struct Case {
    const char* name; // a control, or "setting:KEY" / "respring" for the pane
    const char* args; // JSON
    const char* id;   // the notification's identifier, or none
    const char* command;
    std::vector<std::string> written; // the step's arguments as the language writes them
};

// Differs from plain defaults where it can, so a field lost on the way shows up. It is built anew
// on each call, which lets a test call it again for the expected values.
RecordedSetup setup()
{
    RecordedSetup s;
    s.device = "iphone-8";
    s.date = 1797627900; // 2026-12-18 21:05:00 UTC
    // Tokyo is 9 hours ahead, 32400 s; the date above is in UTC and this offset turns it into
    // local time.
    s.zoneOffsetSeconds = 9 * 3600;
    s.timeZone = "Asia/Tokyo";
    s.locale = "de_DE";
    s.systemVersion = "13.1.2";
    s.batteryState = 2;
    s.batteryLevel = 0.35f;
    // One preference of each kind: boolean, integer, real, string, date and data. The data holds a
    // zero byte and 0xfe, which is never valid in UTF-8, so it cannot pass as text.
    s.prefs = {{"enabled", scenario::Arg(true)},
               {"fadeSeconds", scenario::Arg(std::int64_t{12})},
               {"dim", scenario::Arg(0.25)},
               {"colour", scenario::Arg(std::string("#ff8800"))},
               {"stamp", scenario::Arg(*scenario::DateTime::fromIso("2026-12-18T21:05:00Z"))},
               {"blob", scenario::Arg(scenario::Data{{0x00, 0xfe}})}};
    return s;
}

// On a parse failure the report and the text are both shown, and an empty scenario is returned, so
// the callers' checks on its steps fail without reading an empty optional.
scenario::Scenario parsed(const std::string& text)
{
    auto result = scenario::parseScenario(text, "recorded.scenario");
    EXPECT_TRUE(result.ok()) << result.report() << "\n"
                             << text;
    return result.ok() ? *result.scenario : scenario::Scenario{};
}

// Arguments are compared as text in the scenario language, so 450 and 450.0, or a string with and
// without quotes, count as different.
std::vector<std::string> written(const scenario::Step& step)
{
    std::vector<std::string> out;
    for (const auto& a : step.args)
        out.push_back(a.toString());
    return out;
}

TEST(SessionRecorder, EveryKindOfActionReadsBackAsItsStepAtItsTime)
{
    using V = std::vector<std::string>;
    // The rows also fix what is written for things left out: a cancelled touch gets 0.0 for both
    // coordinates, a missing level is nil, and an alert without a title is called "Alert". A tab
    // in a message becomes a space. Speed and jump come back as echo steps that just tell what
    // happened.
    const Case cases[] = {
        {"touch", R"({"phase": "down", "x": 187.25, "y": 450})", nullptr, "touch", V{"down", "187.25", "450.0"}},
        {"touch", R"({"phase": "move", "x": 187.25, "y": 401.5})", nullptr, "touch", V{"move", "187.25", "401.5"}},
        {"touch", R"({"phase": "up", "x": 0, "y": 812})", nullptr, "touch", V{"up", "0.0", "812.0"}},
        {"touch", R"({"phase": "cancel"})", nullptr, "touch", V{"cancel", "0.0", "0.0"}},
        {"lock-button", "{}", nullptr, "lock-button", V{}},
        {"home-button", "{}", nullptr, "home-button", V{}},
        {"sleep", "{}", nullptr, "sleep", V{"nil"}},
        {"power", R"({"state": "charging", "level": 0.6})", nullptr, "battery", V{"charging", "0.6"}},
        {"power", R"({"state": "full"})", nullptr, "battery", V{"full", "nil"}},
        {"power", R"({"level": 0.05})", nullptr, "level", V{"0.05"}},
        {"notify", R"({"app": "com.example.mail", "title": "Dinner \"at\" 8", "header": null, "message": "line\nbreak\ttab"})",
         "notification-3", "notify",
         V{"com.example.mail", "\"Dinner \\\"at\\\" 8\"", "nil", "\"line\\nbreak tab\"", "\"notification-3\"", "nil", "false", "false", "false"}},
        {"alert", R"({"title": "Low Battery"})", nullptr, "alert", V{"\"Low Battery\""}},
        {"alert", "{}", nullptr, "alert", V{"\"Alert\""}},
        {"dismiss-alert", "{}", nullptr, "dismiss-alert", V{}},
        {"speed", R"({"factor": 10})", nullptr, "echo", V{"\"the clock ran at 10x\""}},
        {"jump", R"({"seconds": 3600})", nullptr, "echo", V{"\"the clock jumped 3600 s\""}},
        {"setting:hours", "true", nullptr, "settings set", V{"\"hours\"", "true"}},
        {"setting:dim", "0.75", nullptr, "settings set", V{"\"dim\"", "0.75"}},
        {"setting:fade", "30", nullptr, "settings set", V{"\"fade\"", "30"}},
        {"setting:colour", R"("#00ff7f")", nullptr, "settings set", V{"\"colour\"", "\"#00ff7f\""}},
        {"respring", "{}", nullptr, "settings respring", V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        SessionRecorder recorder;
        // Times are written relative to this start: an action at 112.125 lands at 12.125. The
        // fraction is exact in binary, so no rounding blurs the comparison.
        recorder.begin(setup(), 100);
        const auto args = nlohmann::json::parse(c.args);
        const std::string name = c.name;
        // The prefix "setting:" is 8 characters long, so substr(8) leaves the key: "setting:hours"
        // gives "hours".
        if (name.starts_with("setting:"))
            recorder.setting(name.substr(8), args, 112.125);
        else if (name == "respring")
            recorder.paneRespring(112.125);
        else
            recorder.control(name, args, 112.125, c.id ? std::optional<std::string>(c.id) : std::nullopt);
        const auto s = parsed(recorder.text({}, 130));
        // The action has to be the first step; steps after it are allowed. Stopping here keeps
        // steps[0] from being read when there is none.
        ASSERT_GE(s.steps.size(), 1u);
        EXPECT_EQ(s.steps[0].command, c.command);
        EXPECT_DOUBLE_EQ(s.steps[0].time, 12.125);
        EXPECT_EQ(written(s.steps[0]), c.written);
    }
}

TEST(SessionRecorder, TheSetupAndTheEndReadBackAsTheyStood)
{
    SessionRecorder recorder;
    // The recording runs from 40 to 55.25, so the sleep falls at 1.5 and the end at 15.25.
    recorder.begin(setup(), 40);
    recorder.control("sleep", nlohmann::json::object(), 41.5);
    // Fields of the end that are set become expectations, also when they are false; a default
    // RecordedEnd adds none.
    RecordedEnd end;
    end.asleep = true;
    end.displayOff = false;
    end.animating = false;
    // Two pending notifications make three checks: the count, then each identifier at its index,
    // in this order.
    end.pending = std::vector<std::string>{"m1", "notification-2"};
    const auto s = parsed(recorder.text(end, 55.25));

    EXPECT_EQ(s.setup.device.name, "iphone-8");
    ASSERT_TRUE(s.setup.date);
    // The local time in the zone: 21:05 UTC is 06:05 the next morning in Tokyo.
    EXPECT_EQ(*s.setup.date, *scenario::DateTime::fromDayAndTime("2026-12-19", "06:05:00"));
    EXPECT_EQ(s.setup.timeZone, "Asia/Tokyo");
    EXPECT_EQ(s.setup.locale, "de_DE");
    EXPECT_EQ(s.setup.systemVersion, "13.1.2");
    ASSERT_TRUE(s.setup.battery);
    EXPECT_EQ(s.setup.battery->state, scenario::BatteryState::Charging);
    // The level was recorded as a float, and 0.35f is not equal to the double 0.35; narrowing to
    // float lets both sides meet. A missing level becomes -1 and fails.
    EXPECT_EQ(static_cast<float>(s.setup.battery->level.value_or(-1)), 0.35f);
    const auto expected = setup().prefs;
    // The sizes must agree before the loop, which indexes both lists; the preferences have to keep
    // their order too.
    ASSERT_EQ(s.setup.prefs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.setup.prefs[i].key, expected[i].first);
        EXPECT_EQ(s.setup.prefs[i].value, expected[i].second) << expected[i].first;
    }

    std::vector<std::string> checks;
    // The recorded sleep is among the steps as well, so the expectations are picked out by their
    // command.
    for (const auto& step : s.steps)
        if (step.command == "expect") {
            // All checks stand at the moment of saving, 55.25 - 40.
            EXPECT_DOUBLE_EQ(step.time, 15.25);
            checks.push_back(step.args[0].toString() + " " + step.args[1].toString() + " " + step.args[2].toString());
        }
    EXPECT_EQ(checks, (std::vector<std::string>{"controller.isAsleep == true", "controller.displayOff == false",
                                                "controller.isAnimating == false", "controller.notificationList.count == 2",
                                                "controller.notificationList[0] == \"m1\"",
                                                "controller.notificationList[1] == \"notification-2\""}));
}

TEST(SessionRecorder, KeepsNothingWhileOffAndStartsAfreshWhenBegunAgain)
{
    SessionRecorder recorder;
    // No recording has begun, so this action is dropped and does not start one.
    recorder.control("sleep", nlohmann::json::object(), 1);
    EXPECT_FALSE(recorder.hasSetup());
    recorder.begin(setup(), 10);
    recorder.control("sleep", nlohmann::json::object(), 11);
    // Ending stops the recording but keeps its lines readable: the sleep at 11 - 10 = 1 stays, the
    // lock button pressed afterwards is left out.
    recorder.end();
    recorder.control("lock-button", nlohmann::json::object(), 12);
    EXPECT_EQ(recorder.lines(), std::vector<std::string>{"at 1 sleep"});
    // Beginning again clears the old lines and moves the start to 20.
    recorder.begin(setup(), 20);
    EXPECT_TRUE(recorder.lines().empty());
    // Nothing at all recorded still makes a scenario that runs and ends where it was saved.
    const auto s = parsed(recorder.text({}, 21.5));
    // With no action and no end state, a single echo at 21.5 - 20 = 1.5 is what gives the scenario
    // its length.
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0].command, "echo");
    EXPECT_DOUBLE_EQ(s.steps[0].time, 1.5);
}

} // namespace
} // namespace sim::serve
