/*
 * Writes a live session down as scenario text: the setup at the start, a timed line for each
 * recorded action, and expectations about the state at the end. captureSetup() supplies what
 * begin() stores, control(), setting() and paneRespring() pass their lines through add(), and
 * text() joins it all without altering the recording. Times are written relative to the clock
 * value given to begin(), so every later call has to use the same clock. No lock is taken here, so
 * the calls must not overlap.
 */
#include "SessionRecorder.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include <foundation/Device.h>
#include <foundation/NSDate.h>
#include <foundation/NSTimeZone.h>
#include <foundation/PropertyListFile.h>
#include <run/PreferenceValues.h>

#include "StateReadout.h"

namespace sim::serve {

namespace {

// Zero and any number outside 1 to 3 become "unknown", so the battery line always has a word for
// the state.
const char* batteryName(int state)
{
    switch (state) {
    case 1: return "unplugged";
    case 2: return "charging";
    case 3: return "full";
    default: return "unknown";
    }
}

// The shortest text that reads back as the same float.
std::string levelText(float level)
{
    // It matters that this converts a float: 0.8f gives 0.8, while the same value widened to a
    // double would give 0.800000011920929. A full level comes out as 1 and gets its .0 below.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, level);
    std::string s = ec == std::errc() ? std::string(buffer, end) : "0";
    // A level is a real or an integer; both read back, but a real shows what it is.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// A text as the language writes it: quoted, a line break as \n, other control characters
// (which a line may not hold) as spaces.
std::string quoted(const std::string& text)
{
    std::string clean = text;
    // The cast keeps UTF-8 intact: where char is signed, bytes from 0x80 up would be negative,
    // fall below 0x20 and turn into spaces.
    for (char& c : clean)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            c = ' ';
    return scenario::Arg(clean).toString();
}

// The bare word nil stands for a key that is absent or not a string. A text that happens to read
// nil is quoted and so stays distinct.
std::string textOrNil(const nlohmann::json& args, const char* key)
{
    auto it = args.find(key);
    if (it == args.end() || !it->is_string())
        return "nil";
    return quoted(it->get<std::string>());
}

// A JSON value (a switch, a slider, a colour) as the value literal `settings set` takes.
std::optional<scenario::Arg> valueArg(const nlohmann::json& v)
{
    if (v.is_boolean())
        return scenario::Arg(v.get<bool>());
    // Must come before the general number test, which integers pass too: 1 stays an integer and
    // 1.0 a real. Null, lists and objects fall through to no value.
    if (v.is_number_integer())
        return scenario::Arg(v.get<std::int64_t>());
    if (v.is_number())
        return scenario::Arg(v.get<double>());
    if (v.is_string())
        return scenario::Arg(v.get<std::string>());
    return std::nullopt;
}

// A list or dictionary has no literal and gives nothing, which captureSetup() turns into a note.
std::optional<scenario::Arg> prefArg(const platform::PropertyList& p)
{
    if (auto* b = p.asBoolean()) return scenario::Arg(*b);
    if (auto* i = p.asInteger()) return scenario::Arg(*i);
    if (auto* r = p.asReal()) return scenario::Arg(*r);
    if (auto* s = p.asString()) return scenario::Arg(*s);
    if (auto* d = p.asData()) return scenario::Arg(scenario::Data{*d});
    if (auto* d = p.asDate()) {
        const std::time_t t = d->secondsSince1970;
        std::tm tm{};
        gmtime_r(&t, &tm);
        // The C calendar counts years from 1900 and months from 0, hence the additions. The date
        // is given in UTC, so second 0 is 1970-01-01 00:00:00.
        scenario::DateTime date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, 0};
        return scenario::Arg(date);
    }
    return std::nullopt;
}

// "YYYY-MM-DD HH:MM:SS", the local time of an instant at a zone's offset.
std::string localDate(double seconds, int offset)
{
    // The offset is added first and the sum formatted as UTC, which keeps the host's own time zone
    // out of it: second 0 at an offset of 3600 reads 1970-01-01 01:00:00.
    const std::time_t t = static_cast<std::time_t>(seconds) + offset;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

} // namespace

// 12.5 is printed as 12.500000000 and trimmed to 12.5. For 10 the zeros go only as far as the
// point, which is then removed, so the 10 itself stays whole. Negative input is written as 0.
std::string SessionRecorder::timeText(double seconds)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9f", std::max(0.0, seconds));
    std::string s = buffer;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// A second call starts over: the earlier lines are dropped and times count from the new clock
// value.
void SessionRecorder::begin(RecordedSetup setup, double clockSeconds)
{
    m_setup = std::move(setup);
    m_startClock = clockSeconds;
    m_lines.clear();
    m_recording = true;
}

double SessionRecorder::since(double clockSeconds) const { return clockSeconds - m_startClock; }

// The one gate for recording: before begin() a line is silently dropped, so callers need no check
// of their own. With a start at 100, an action at 102.5 is written as "at 2.5".
void SessionRecorder::add(double clockSeconds, const std::string& line)
{
    if (m_recording)
        m_lines.push_back("at " + timeText(since(clockSeconds)) + " " + line);
}

// Each known name becomes one line of the scenario; a name that matches no branch leaves no trace.
void SessionRecorder::control(std::string_view name, const nlohmann::json& args, double at,
                              const std::optional<std::string>& notificationId)
{
    // Touch points lie on the screen: never negative.
    auto number = [&](const char* key) { return timeText(args.value(key, 0.0)); };
    if (name == "touch") {
        const std::string phase = args.value("phase", "");
        add(at, "touch " + phase + " " + number("x") + " " + number("y"));
    } else if (name == "power") {
        // A state with a level gives a battery line holding both, a level alone gives a level
        // line, and with neither nothing is written.
        const bool hasLevel = args.contains("level") && args["level"].is_number();
        const std::string level = hasLevel ? levelText(static_cast<float>(args["level"].get<double>())) : "";
        if (args.contains("state") && args["state"].is_string())
            add(at, "battery " + args["state"].get<std::string>() + (hasLevel ? " " + level : ""));
        else if (hasLevel)
            add(at, "level " + level);
    } else if (name == "notify") {
        std::string line = "notify " + args.value("app", "") + " " + textOrNil(args, "title") + " " + textOrNil(args, "header") + " " +
                           textOrNil(args, "message");
        if (notificationId)
            line += " id " + quoted(*notificationId);
        add(at, line);
    } else if (name == "alert") {
        // A title that is missing or not a string falls back to the word Alert, so the line always
        // has its argument.
        add(at, "alert " + quoted(args.contains("title") && args["title"].is_string() ? args["title"].get<std::string>() : "Alert"));
    } else if (name == "speed") {
        // Virtual time has no speed: the times of the lines already say when things happened.
        add(at, "echo the clock ran at " + timeText(args.value("factor", 1.0)) + "x");
    } else if (name == "jump") {
        add(at, "echo the clock jumped " + timeText(args.value("seconds", 0.0)) + " s");
    } else if (name == "sleep" || name == "lock-button" || name == "home-button" || name == "dismiss-alert") {
        // These take no arguments, and the control's name itself serves as the line.
        add(at, std::string(name));
    }
}

// A value without a literal form, such as null, a list or an object, is left out.
void SessionRecorder::setting(const std::string& key, const nlohmann::json& value, double at)
{
    if (auto v = valueArg(value))
        add(at, "settings set " + quoted(key) + " " + v->toString());
}

void SessionRecorder::paneRespring(double at) { add(at, "settings respring"); }

// Changes nothing, so it can be called while the recording goes on. Before any begin() it writes a
// default setup and no actions.
std::string SessionRecorder::text(const RecordedEnd& end, double clockSeconds) const
{
    const RecordedSetup setup = m_setup.value_or(RecordedSetup{});
    std::string out = "# A session in the browser phone, recorded by duskwell serve.\n";
    for (const auto& note : setup.notes)
        out += "# " + note + "\n";
    out += "device " + setup.device + "\n";
    out += "date " + localDate(setup.date, setup.zoneOffsetSeconds) + "\n";
    out += "timezone " + setup.timeZone + "\n";
    out += "locale " + setup.locale + "\n";
    out += "system-version " + setup.systemVersion + "\n";
    out += std::string("battery ") + batteryName(setup.batteryState) + " " + levelText(setup.batteryLevel) + "\n";
    for (const auto& [key, value] : setup.prefs)
        out += "pref " + quoted(key) + " " + value.toString() + "\n";
    out += "boot\n\n";
    for (const auto& line : m_lines)
        out += line + "\n";
    const std::string at = "at " + timeText(since(clockSeconds)) + " ";
    // The first expectation carries the time and the later ones stand bare: "at 8 expect ..." is
    // followed by plain "expect ..." lines.
    std::string prefix = at;
    auto expect = [&](const std::string& path, const std::string& value) {
        out += prefix + "expect " + path + " == " + value + "\n";
        prefix.clear(); // the rest stand at the same time
    };
    auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    if (end.asleep) expect("controller.isAsleep", flag(*end.asleep));
    if (end.displayOff) expect("controller.displayOff", flag(*end.displayOff));
    if (end.animating) expect("controller.isAnimating", flag(*end.animating));
    // The count comes first, then each entry by index. An empty list still yields a count of 0,
    // whereas a list that was not read yields no line.
    if (end.pending) {
        expect("controller.notificationList.count", std::to_string(end.pending->size()));
        for (size_t i = 0; i < end.pending->size(); ++i)
            expect("controller.notificationList[" + std::to_string(i) + "]", quoted((*end.pending)[i]));
    }
    // An untouched prefix means that no expectation was written. The echo then marks the end, so
    // the time after the last action is not lost.
    if (prefix == at)
        out += at + "echo the recording ends here\n";
    return out;
}

RecordedSetup SessionRecorder::captureSetup()
{
    const auto& device = platform::Device::current();
    RecordedSetup s;
    s.device = device.screen.name;
    // The date line holds whole seconds, so the fraction is dropped here, and the zone offset is
    // looked up for the same instant.
    s.date = std::floor(device.currentDate());
    auto zone = NSTimeZone::timeZoneWithName(device.timeZone);
    // The offset is the one in force on that date, summer time included. For a zone that cannot be
    // found it is 0, which leaves the date in UTC.
    s.zoneOffsetSeconds = zone ? static_cast<int>(zone->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(s.date).get())) : 0;
    s.timeZone = device.timeZone;
    s.locale = device.locale;
    s.systemVersion = device.systemVersion;
    s.batteryState = device.batteryState;
    s.batteryLevel = device.batteryLevel;
    // A file that cannot be read, or whose root is not a dictionary, gives a setup without
    // preferences and no failure.
    if (auto prefs = platform::PropertyListFile::read(kPreferencePath); prefs && prefs->asDictionary())
        for (const auto& [key, value] : *prefs->asDictionary()) {
            if (auto arg = prefArg(value))
                s.prefs.emplace_back(key, std::move(*arg));
            else
                s.notes.push_back("the preference \"" + key + "\" holds a list or a dictionary, which a scenario cannot set");
        }
    return s;
}

// What the read-out does not hold stays unset, and text() then writes no expectation for it.
RecordedEnd SessionRecorder::captureEnd()
{
    const nlohmann::json state = StateReadout().read(1);
    RecordedEnd end;
    // Keeps a missing value apart from false: false becomes an expectation, while a key that is
    // absent or not a boolean does not.
    auto flag = [&](const char* key) -> std::optional<bool> {
        auto it = state.find(key);
        return it != state.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
    };
    end.asleep = flag("asleep");
    end.displayOff = flag("displayOff");
    end.animating = flag("animating");
    // Read only with a controller: without one the read-out's list is empty, not read.
    if (end.asleep) {
        std::vector<std::string> pending;
        // Entries that are not strings are skipped, so the count that text() writes covers only
        // those kept here.
        for (const auto& item : state.value("pending", nlohmann::json::array()))
            if (item.is_string())
                pending.push_back(item.get<std::string>());
        end.pending = std::move(pending);
    }
    return end;
}

} // namespace sim::serve
