// What the controls accept and refuse. A refused request must say what is wrong and must
// come back as an error, never as an action that would reach the phone.
#include <gtest/gtest.h>

#include <serve/Controls.h>

namespace sim::serve {
namespace {

// The tests share one instance built for a 375 by 812 screen. Touch positions are checked against
// these points, not against pixels at scale 3.
const Controls controls(platform::ScreenModel{"iphone-x", 375, 812, 3});

// One request that must be turned down. `says` is only a fragment of the expected message, so the
// wording around it may change without breaking the test.
struct Refusal {
    const char* name;
    const char* body;
    int status;
    const char* says;
};

TEST(ServeControls, RefusesWhatIsMalformedUnknownOrOutOfRange)
{
    // An unknown control is a 404; a known one with bad input is a 400. Some rules come in two
    // stages: factor 2 lies within 1 to 60 but is not one of 1, 10 or 60, and 0 seconds passes the
    // range but fails "more than 0". A required argument that is null counts as missing.
    const Refusal cases[] = {
        {"launch-missiles", "{}", 404, "no control is called"},
        {"sleep", "not json", 400, "not JSON"},
        {"lock-button", "", 400, "the body is empty"},
        {"lock-button", " \n", 400, "the body is empty"},
        {"sleep", "[1, 2]", 400, "not a JSON object"},
        {"sleep", R"({"source": 1})", 400, "unknown argument \"source\""},
        {"touch", R"({"phase": "down", "x": 10})", 400, "\"y\" is missing"},
        {"touch", R"({"phase": "pinch", "x": 1, "y": 1})", 400, "one of down, move, up, cancel"},
        {"touch", R"({"phase": "down", "x": -1, "y": 1})", 400, "\"x\" must be from 0 to 375"},
        {"touch", R"({"phase": "down", "x": 1, "y": 813})", 400, "\"y\" must be from 0 to 812"},
        {"touch", R"({"phase": "down", "x": "1", "y": 1})", 400, "\"x\" must be a number"},
        {"power", "{}", 400, "give \"state\", \"level\" or both"},
        {"power", R"({"state": "wireless"})", 400, "one of unplugged, charging, full"},
        {"power", R"({"level": 1.5})", 400, "\"level\" must be from 0 to 1"},
        {"notify", R"({"title": "x"})", 400, "\"app\" is missing"},
        {"notify", R"({"app": "../../etc"})", 400, "bundle identifier"},
        {"notify", R"({"app": "a b"})", 400, "bundle identifier"},
        {"notify", R"({"app": "com.example.mail", "message": 7})", 400, "\"message\" must be a text"},
        {"alert", R"({"title": true})", 400, "\"title\" must be a text"},
        {"speed", R"({"factor": 2})", 400, "1, 10 or 60"},
        {"speed", R"({"factor": 1000})", 400, "\"factor\" must be from 1 to 60"},
        {"jump", R"({"seconds": 0})", 400, "more than 0"},
        {"jump", R"({"seconds": 1e12})", 400, "\"seconds\" must be from 0"},
        {"jump", R"({"seconds": null})", 400, "\"seconds\" is missing"},
    };
    for (const auto& c : cases) {
        auto prepared = controls.prepare(c.name, c.body);
        // Yields null when `prepare` returned an action instead, so the assertion must come before
        // the pointer is used.
        auto* error = std::get_if<ControlError>(&prepared);
        ASSERT_NE(error, nullptr) << c.name << " " << c.body;
        EXPECT_EQ(error->status, c.status) << c.name << " " << c.body;
        EXPECT_NE(error->message.find(c.says), std::string::npos) << error->message;
    }
}

TEST(ServeControls, RefusesTextsLongerThanTheLimit)
{
    // One character over the limit is the shortest text that must be refused.
    const std::string longText(Controls::kMaxText + 1, 'x');
    auto prepared = controls.prepare("notify", R"({"app": "com.example.mail", "title": ")" + longText + "\"}");
    ASSERT_TRUE(std::holds_alternative<ControlError>(prepared));
    EXPECT_EQ(std::get<ControlError>(prepared).status, 400);
}

TEST(ServeControls, AcceptsEveryControlWithGoodArguments)
{
    // The positions 0, 375 and 812 show that both ends of the ranges are allowed. `cancel` needs
    // no position, `power` takes a level without a state, and a null `header` is accepted because
    // that argument is optional.
    const std::pair<const char*, const char*> cases[] = {
        {"touch", R"({"phase": "down", "x": 0, "y": 812})"},
        {"touch", R"({"phase": "move", "x": 375, "y": 0})"},
        {"touch", R"({"phase": "up", "x": 187.5, "y": 400})"},
        {"touch", R"({"phase": "cancel"})"},
        {"home-button", "{}"},
        {"power", R"({"state": "charging", "level": 0.25})"},
        {"power", R"({"level": 1})"},
        {"sleep", "{}"},
        {"notify", R"({"app": "com.example.mail", "title": "Dinner", "header": null, "message": "Eight"})"},
        {"alert", "{}"},
        {"dismiss-alert", "{}"},
        {"speed", R"({"factor": 60})"},
        {"jump", R"({"seconds": 3600})"},
    };
    for (const auto& [name, body] : cases) {
        // Only prepares the action. Nothing here runs it, so no phone is needed.
        auto prepared = controls.prepare(name, body);
        ASSERT_TRUE(std::holds_alternative<Controls::Action>(prepared))
            << name << " " << body << ": " << std::get<ControlError>(prepared).message;
    }
}

TEST(ServeControls, SpeedAndJumpActOnTheWallClock)
{
    platform::WallClock clock;
    // A prepared action does nothing until it is called with a clock, which is what this second
    // pair of parentheses does.
    std::get<Controls::Action>(controls.prepare("speed", R"({"factor": 10})"))(clock);
    EXPECT_EQ(clock.speed(), 10);
    const double before = clock.now();
    std::get<Controls::Action>(controls.prepare("jump", R"({"seconds": 3600})"))(clock);
    EXPECT_GE(clock.now() - before, 3600);
    // The clock may move on between the two readings, so the difference gets up to one second more
    // than the 3600 asked for.
    EXPECT_LT(clock.now() - before, 3601);
}

} // namespace
} // namespace sim::serve
