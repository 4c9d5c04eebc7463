/*
 * Turns a control's name and JSON body into a function to run later, or into an error with a
 * status. prepare() finds the name in a table of parsers; the parser checks its arguments at once
 * and returns a lambda holding copies of the values. The host, the touch dispatcher, the device
 * and the clock are reached only when that lambda runs. The last notification's identifier is
 * static, shared by all Controls objects.
 */
#include "Controls.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include <springboard/Host.h>
#include <uikit/TouchDispatcher.h>

#include "ControlArgs.h"

namespace sim::serve {

namespace {

using Action = Controls::Action;
using Parser = Action (*)(ControlArgs&, const platform::ScreenModel&);

// Called only inside actions, so a missing host shows up as an exception from the action, not from
// prepare().
springboard::Host& host()
{
    auto* h = springboard::Host::current();
    if (!h)
        throw std::runtime_error("SpringBoard is not running");
    return *h;
}

// Written by the notify action and read by lastNotificationIdentifier() without a lock, so both
// belong on the same thread.
std::string& lastNotification()
{
    static std::string id;
    return id;
}

// Any name but the first two gives 3; power() has already limited the choice, so that is "full".
int batteryStateOf(const std::string& name) { return name == "unplugged" ? 1 : name == "charging" ? 2 : 3; }

// A bundle identifier: letters, digits, '.', '-' and '_', as the phone allows.
bool isBundleIdentifier(const std::string& s)
{
    if (s.empty())
        return false;
    // The cast is needed because isalnum is undefined for a negative char, which a non-ASCII byte
    // is where char is signed.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

Action touch(ControlArgs& a, const platform::ScreenModel& screen)
{
    // A cancel needs no position and returns before x and y are asked for, so finish() refuses a
    // cancel that carries them.
    std::string phase = a.choice("phase", {"down", "move", "up", "cancel"});
    if (phase == "cancel")
        return [](platform::WallClock&) { TouchDispatcher::current().cancel(); };
    CGPoint p{a.number("x", 0, screen.width), a.number("y", 0, screen.height)};
    if (phase == "down")
        return [p](platform::WallClock&) { TouchDispatcher::current().down(p); };
    if (phase == "move")
        return [p](platform::WallClock&) { TouchDispatcher::current().move(p); };
    return [p](platform::WallClock&) { TouchDispatcher::current().up(p); };
}

Action power(ControlArgs& a, const platform::ScreenModel&)
{
    auto state = a.optionalChoice("state", {"unplugged", "charging", "full"});
    auto level = a.optionalNumber("level", 0, 1);
    if (!state && !level)
        throw BadArgument("give \"state\", \"level\" or both");
    return [state, level](platform::WallClock&) {
        auto& device = platform::Device::current();
        // A part not given is read from the device when the action runs, not when the request is
        // checked, so a change made in between is kept.
        host().setBattery(state ? batteryStateOf(*state) : device.batteryState, level ? static_cast<float>(*level) : device.batteryLevel);
    };
}

Action notify(ControlArgs& a, const platform::ScreenModel&)
{
    springboard::IncomingNotification n;
    std::string app = a.text("app", 255);
    if (!isBundleIdentifier(app))
        throw BadArgument("\"app\" must be a bundle identifier (letters, digits, '.', '-', '_')");
    n.sectionIdentifier = app;
    n.title = a.optionalText("title", Controls::kMaxText);
    n.header = a.optionalText("header", Controls::kMaxText);
    n.message = a.optionalText("message", Controls::kMaxText);
    return [n](platform::WallClock&) { lastNotification() = host().insertNotification(n); };
}

Action alert(ControlArgs& a, const platform::ScreenModel&)
{
    std::string title = a.optionalText("title", Controls::kMaxText).value_or("Alert");
    return [title](platform::WallClock&) { host().showAlert(title); };
}

Action speed(ControlArgs& a, const platform::ScreenModel&)
{
    double factor = a.number("factor", 1, 60);
    // The range check alone would let 2.5 through. Small whole numbers are exact as doubles, so
    // comparing with != is sound.
    if (factor != 1 && factor != 10 && factor != 60)
        throw BadArgument("\"factor\" must be 1, 10 or 60");
    return [factor](platform::WallClock& clock) { clock.setSpeed(factor); };
}

Action jump(ControlArgs& a, const platform::ScreenModel&)
{
    double seconds = a.number("seconds", 0, Controls::kMaxJumpSeconds);
    // number() accepts its lower bound, so 0 has to be refused separately.
    if (seconds <= 0)
        throw BadArgument("\"seconds\" must be more than 0");
    return [seconds](platform::WallClock& clock) { clock.jump(platform::nanos(seconds)); };
}

// The member function is a template argument, not a captured value, so each event gets a plain
// function that fits the Parser pointer type.
template <void (springboard::Host::*event)()>
Action plain(ControlArgs&, const platform::ScreenModel&)
{
    return [](platform::WallClock&) { (host().*event)(); };
}

Action sleepRequest(ControlArgs&, const platform::ScreenModel&)
{
    return [](platform::WallClock&) { host().requestSleep(); };
}

const std::map<std::string, Parser, std::less<>>& table()
{
    // The transparent std::less<> lets find() take a string_view without building a string.
    static const std::map<std::string, Parser, std::less<>> t{
        {"touch", &touch},
        {"lock-button", &plain<&springboard::Host::pressLock>},
        {"home-button", &plain<&springboard::Host::pressHome>},
        {"power", &power},
        {"sleep", &sleepRequest},
        {"notify", &notify},
        {"alert", &alert},
        {"dismiss-alert", &plain<&springboard::Host::dismissAlert>},
        {"speed", &speed},
        {"jump", &jump},
    };
    return t;
}

} // namespace

Controls::Prepared Controls::prepare(std::string_view name, std::string_view body) const
{
    auto it = table().find(name);
    if (it == table().end())
        return ControlError{404, "no control is called \"" + std::string(name.substr(0, 64)) + "\""};
    try {
        ControlArgs args(body);
        Action action = it->second(args, m_screen);
        // Only after the parser has run is it known which keys were asked for. If this throws, the
        // action just built is dropped unrun.
        args.finish();
        return action;
    } catch (const BadArgument& e) {
        // Only argument errors become a 400; any other exception passes on to the caller.
        return ControlError{400, std::string(name) + ": " + e.what()};
    }
}

const std::string& Controls::lastNotificationIdentifier() { return lastNotification(); }

std::vector<std::string> Controls::names()
{
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted, "alert" first.
    for (const auto& [name, parser] : table())
        out.push_back(name);
    return out;
}

} // namespace sim::serve
