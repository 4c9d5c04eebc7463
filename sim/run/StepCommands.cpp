/*
 * Turns a step's command name into calls on the host, the touch dispatcher, the device or the
 * preference file. performStepCommand() looks the name up in two tables, one of handlers that
 * return a status and one of handlers that return nothing and can fail only by throwing. Handlers
 * read their arguments by position through the small readers at the top. A step that lasts lets
 * time pass only through the context's runUntil, which is how the runner keeps the trace, the
 * pictures and the observer in step with it.
 */
#include "StepCommands.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <foundation/DarwinNotifyCenter.h>
#include <foundation/DarwinSocketTransport.h>
#include <foundation/Device.h>
#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListFile.h>
#include <foundation/RunLoop.h>
#include <springboard/Host.h>
#include <uikit/TouchDispatcher.h>

#include "PreferenceValues.h"
#include <settings/PaneProcess.h>

namespace sim {

namespace {

using platform::Status;
using scenario::Arg;
using Handler = void (*)(StepContext&);
// A step that can fail on what the scenario asks (a notification it never posted, a value the
// pane refuses).
using FallibleHandler = Status (*)(StepContext&);

springboard::Host& host()
{
    auto* h = springboard::Host::current();
    // Steps run only between a boot and the end of the run.
    if (!h)
        throw std::logic_error("the host is not running");
    return *h;
}

// The step must carry every position its handler reads, as at() throws on a missing one. The
// readers below are lenient about what is there: a value of another kind, or nil, reads as 0, an
// empty text or false.
const Arg& arg(StepContext& c, size_t i) { return c.step.args.at(i); }
double number(StepContext& c, size_t i) { return arg(c, i).number().value_or(0); }
std::string text(StepContext& c, size_t i) { return std::string(arg(c, i).text().value_or("")); }
// Keeps an argument that was left out apart from an empty text, so a notification can have no
// title or an empty one.
std::optional<std::string> optionalText(StepContext& c, size_t i)
{
    if (arg(c, i).isNil())
        return std::nullopt;
    return text(c, i);
}
bool flag(StepContext& c, size_t i) { return arg(c, i).is<bool>() && arg(c, i).as<bool>(); }

// Any other word gives 0, the unknown state.
int batteryStateOf(std::string_view name)
{
    if (name == "unplugged") return 1;
    if (name == "charging") return 2;
    if (name == "full") return 3;
    return 0;
}

void setBattery(int state, std::optional<double> level)
{
    // Without a level the device keeps the one it has, so plugging in changes the state alone.
    float l = level ? static_cast<float>(*level) : platform::Device::current().batteryLevel;
    host().setBattery(state, l);
}

void endTurn() { platform::RunLoop::main().endTurn(); }

void tap(StepContext& c)
{
    CGPoint p{number(c, 0), number(c, 1)};
    auto& touches = TouchDispatcher::current();
    touches.down(p);
    // Down and up each end a run-loop turn of their own, so what the first sets off for the end of
    // the turn is done before the finger lifts.
    endTurn();
    touches.up(p);
    endTurn();
}

// Each touch step is one phase, so the finger can stay down from one step to the next. A cancel
// ignores the point, and any word other than down, move or cancel lifts the finger.
void touch(StepContext& c)
{
    CGPoint p{number(c, 1), number(c, 2)};
    auto& touches = TouchDispatcher::current();
    std::string phase = text(c, 0);
    if (phase == "down") touches.down(p);
    else if (phase == "move") touches.move(p);
    else if (phase == "cancel") touches.cancel();
    else touches.up(p);
    endTurn();
}

// Moves the finger in display-refresh steps, so recognisers see a drag as a finger makes it. A
// long drag moves less often than that: its moves are bounded, so its work is.
constexpr double kMaxDragMoves = 600;

// The finger moves in a straight line at an even pace. If runUntil throws because the play stops
// at an instant within the drag, the lines after the loop are skipped and the finger stays down.
void drag(StepContext& c)
{
    CGPoint start{number(c, 0), number(c, 1)};
    double dx = number(c, 2), dy = number(c, 3), duration = number(c, 4);
    std::string end = text(c, 5);
    auto& touches = TouchDispatcher::current();
    touches.down(start);
    endTurn();
    // Half a second gives 30 moves. A duration of 0 still gives one, so the finger reaches its end
    // and the division below holds; 20 seconds give 600 instead of 1200, one every thirtieth of a
    // second.
    const int steps = static_cast<int>(std::clamp(std::ceil(duration * 60), 1.0, kMaxDragMoves));
    for (int k = 1; k <= steps; ++k) {
        // Each instant is worked out from the step's start, not added to the one before, so
        // rounding does not pile up. Time runs first, so the move happens at its own instant.
        c.runUntil(c.step.time + duration * k / steps);
        double f = static_cast<double>(k) / steps;
        touches.move({start.x + dx * f, start.y + dy * f});
        endTurn();
    }
    // Any other word leaves the finger down at the end point, for a later touch step to go on
    // from.
    if (end == "release")
        touches.up({start.x + dx, start.y + dy});
    else if (end == "cancel")
        touches.cancel();
    endTurn();
}

void notify(StepContext& c)
{
    springboard::IncomingNotification incoming;
    incoming.sectionIdentifier = text(c, 0);
    incoming.title = optionalText(c, 1);
    incoming.header = optionalText(c, 2);
    incoming.message = optionalText(c, 3);
    if (auto ident = optionalText(c, 4)) incoming.identifier = *ident;
    incoming.parentSectionIdentifier = optionalText(c, 5);
    // Three flags say what the notification lacks, so the first and last are turned round here.
    // The middle one drops the section identifier even when one was given.
    incoming.hasActions = !flag(c, 6);
    if (flag(c, 7)) incoming.sectionIdentifier.reset();
    incoming.hasContent = !flag(c, 8);
    host().insertNotification(incoming);
}

Status withdraw(StepContext& c)
{
    if (!host().withdrawNotification(text(c, 0)))
        return platform::fail("no pending notification has the identifier \"" + text(c, 0) + "\"", ENOENT);
    return {};
}

// Changes one key and leaves the file's other values to setValue(); the wrapper turns a failure
// into a message with the path and the device folder.
Status writePreference(StepContext& c)
{
    return writePreferenceFile(
        [&] { return platform::PropertyListFile::setValue(kPreferencePath, text(c, 0), toPropertyList(arg(c, 1))); });
}

Status removePreference(StepContext& c)
{
    return writePreferenceFile([&] { return platform::PropertyListFile::removeValue(kPreferencePath, text(c, 0)); });
}

// A value as the settings command takes it on its command line.
std::string commandLineText(const Arg& a)
{
    if (a.is<bool>())
        return a.as<bool>() ? "true" : "false";
    if (a.is<double>()) {
        char buffer[32];
        // Gives the shortest text that reads back as the same number, so 0.1 is passed as 0.1 with
        // no digits lost. The buffer is long enough for any double in this form.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, a.as<double>());
        return ec == std::errc() ? std::string(buffer, end) : a.toString();
    }
    if (auto t = a.text())
        return std::string(*t);
    return a.toString();
}

// The settings pane in a process of its own on this scenario's device, as the Settings app is
// on the phone; its Darwin posts come back through the device's transport.
Status throughSettingsPane(const std::vector<std::string>& arguments)
{
    // The transport has to be in place before the pane runs, or its posts would find nobody
    // listening here.
    platform::DarwinSocketTransport::install();
    const auto result = PaneProcess::run(platform::Device::current().root(), arguments);
    if (result.exitStatus != 0) {
        std::string why = result.errors;
        // The pane's own prefix is taken off because play() puts the step's command in front of
        // the message.
        if (why.starts_with("duskwell settings: "))
            why.erase(0, std::string_view("duskwell settings: ").size());
        return platform::fail(why.empty() ? "the settings pane ended with status " + std::to_string(result.exitStatus) : why,
                              result.exitStatus);
    }
    // The pane has ended, so whatever it posted has reached this process's socket by now.
    platform::DarwinSocketTransport::drain();
    return {};
}

void postDarwin(const std::string& name)
{
    // The Darwin centre carries only a name: it ignores the object and the user info, so both are
    // null.
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), name.c_str(), nullptr, nullptr, true);
}

// Built once, at the first step that needs it. The entries with an empty body, wait and run-until,
// need no work here: play() has already let time run to the step.
const std::map<std::string, Handler, std::less<>>& handlers()
{
    static const std::map<std::string, Handler, std::less<>> table{
        {"plug", [](StepContext&) { setBattery(2, std::nullopt); }},
        {"unplug", [](StepContext&) { setBattery(1, std::nullopt); }},
        {"full", [](StepContext&) { setBattery(3, std::nullopt); }},
        {"battery", [](StepContext& c) { setBattery(batteryStateOf(text(c, 0)), arg(c, 1).number()); }},
        {"level", [](StepContext& c) { setBattery(platform::Device::current().batteryState, number(c, 0)); }},
        {"sleep", [](StepContext& c) {
             // Without a number the host chooses the reason itself; with one, the fraction is cut
             // off.
             if (arg(c, 0).isNil()) host().requestSleep();
             else host().requestSleep(static_cast<long>(number(c, 0)));
         }},
        {"lock-button", [](StepContext&) { host().pressLock(); }},
        {"home-button", [](StepContext&) { host().pressHome(); }},
        {"alert", [](StepContext& c) { host().showAlert(optionalText(c, 0).value_or("Alert")); }},
        {"dismiss-alert", [](StepContext&) { host().dismissAlert(); }},
        {"window-level", [](StepContext& c) { host().requestWindowLevel(number(c, 0)); }},
        {"post", [](StepContext& c) { postDarwin(text(c, 0)); }},
        {"respring", [](StepContext&) { host().requestRelaunch(); }},
        {"layout", [](StepContext&) { host().layout(); }},
        {"unlock", [](StepContext&) { host().unlock(); }},
        {"lock", [](StepContext&) { host().lock(); }},
        {"orientation-lock", [](StepContext& c) { host().setOrientationLock(flag(c, 0)); }},
        {"orientation-override", [](StepContext& c) { host().overrideOrientation(flag(c, 0), optionalText(c, 1)); }},
        {"list-content", [](StepContext& c) { host().setListHasContent(flag(c, 0)); }},
        {"keypad", [](StepContext&) { host().showKeypad(); }},
        {"rotate", [](StepContext&) { host().queryOrientationLock(); }},
        {"list-controller appears", [](StepContext&) { host().makeListController(); }},
        {"lock-screen appears", [](StepContext&) { host().showLockScreen(); }},
        {"status-bar", [](StepContext& c) { host().setStatusBarHidden(flag(c, 0)); }},
        {"tap", &tap},
        {"touch", &touch},
        {"drag", &drag},
        {"notify", &notify},
        {"timezone", [](StepContext& c) { platform::Device::current().timeZone = text(c, 0); }},
        {"locale", [](StepContext& c) { platform::Device::current().locale = text(c, 0); }},
        {"system-version", [](StepContext& c) { platform::Device::current().systemVersion = text(c, 0); }},
        {"wait", [](StepContext&) {}},
        {"run-until", [](StepContext&) {}},
    };
    return table;
}

const std::map<std::string, FallibleHandler, std::less<>>& fallibleHandlers()
{
    static const std::map<std::string, FallibleHandler, std::less<>> table{
        {"withdraw", &withdraw},
        {"pref", &writePreference},
        {"pref-remove", &removePreference},
        // The real pane: its control stores the value, its link posts the restart.
        {"settings set", [](StepContext& c) { return throughSettingsPane({"set", text(c, 0), commandLineText(arg(c, 1))}); }},
        {"settings respring", [](StepContext&) { return throughSettingsPane({"respring"}); }},
    };
    return table;
}

} // namespace

// A name found in neither table fails with ENOSYS, the code by which play() knows that the message
// already names the command. A handler in the second table that returns at all counts as a
// success.
Status performStepCommand(StepContext& context)
{
    if (auto it = fallibleHandlers().find(context.step.command); it != fallibleHandlers().end())
        return it->second(context);
    auto& table = handlers();
    auto it = table.find(context.step.command);
    if (it == table.end())
        return platform::fail("the runner does not know the command \"" + context.step.command + "\"", ENOSYS);
    it->second(context);
    return {};
}

} // namespace sim
