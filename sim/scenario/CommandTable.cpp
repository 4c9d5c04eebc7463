// The command table: every command of the language, one row each.
#include "Command.h"

namespace scenario {

namespace {

using K = ParamKind;

// Every other builder here starts from this one, directly or through another, and changes only
// what differs. The form stays Required, and an empty noun leaves the kind's own noun in messages.
Param req(std::string_view name, ParamKind kind, std::string_view noun = {})
{
    Param p;
    p.name = name;
    p.kind = kind;
    p.noun = noun;
    return p;
}

// With no fallback given, an argument left out arrives as Nil, which is how a check can tell that
// it was not written.
Param opt(std::string_view name, ParamKind kind, Arg fallback = {}, std::string_view noun = {})
{
    Param p = req(name, kind, noun);
    p.form = ParamForm::Optional;
    p.fallback = std::move(fallback);
    return p;
}

// The choices are views, so they must point at text that lives as long as the table; the literals
// used in this file do.
Param choice(std::string_view name, std::vector<std::string_view> choices)
{
    Param p = req(name, K::Choice);
    p.choices = std::move(choices);
    return p;
}

// The fallback is not compared with the choices here, so a row that gives one must use a word from
// its own list, as drag does with release.
Param optChoice(std::string_view name, std::vector<std::string_view> choices, Arg fallback = {})
{
    Param p = choice(name, std::move(choices));
    p.form = ParamForm::Optional;
    p.fallback = std::move(fallback);
    return p;
}

// A boolean written as one of two words: the first means true.
Param toggle(std::string_view yes, std::string_view no)
{
    Param p = req({}, K::Switch);
    // The order carries the meaning: with toggle("boot", "later"), boot arrives as true and later
    // as false, so swapping the two inverts the setting.
    p.choices = {yes, no};
    return p;
}

// The word that introduces the value is kept as the parameter's name, and the value's own name
// goes into valueName. The fallback stays Nil, so a keyword left out can be told from one given.
Param keyword(std::string_view word, std::string_view valueName, ParamKind kind)
{
    Param p = req(word, kind);
    p.form = ParamForm::Keyword;
    p.valueName = valueName;
    return p;
}

Param flag(std::string_view word)
{
    Param p = req(word, K::Switch);
    p.form = ParamForm::Flag;
    // An absent flag must still hold a boolean; without this fallback it would be Nil, and reading
    // it as a bool would no longer fit.
    p.fallback = Arg(false);
    return p;
}

// Works on a copy, so it can wrap the result of any builder, as in orAbsent(source("PATH"),
// "none"). The apply functions then see Nil in place of the word.
Param orAbsent(Param p, std::string_view word)
{
    p.absentWord = word;
    return p;
}

// A file on this computer that the run reads.
Param source(std::string_view name)
{
    Param p = req(name, K::HostPath);
    // The limit is what marks the path as a file to be read. The FILE of snapshot is a plain
    // HostPath with sourceBytes 0, because that picture is an output.
    p.sourceBytes = kMaxSourceBytes;
    return p;
}

// Gives a fallback the same type as a parsed choice, so whoever reads the argument need not care
// whether the word was written or filled in.
Word word(std::string_view s) { return Word{std::string(s)}; }

// Keeps a missing text apart from an empty one, a difference that str() drops. Use it where the
// setup must know that "none" was written.
std::optional<std::string> textOrNone(const Arg& a)
{
    if (auto t = a.text())
        return std::string(*t);
    return std::nullopt;
}

// Meant for arguments whose kind guarantees text. One without text gives an empty string and no
// error, so test for Nil first where that matters.
std::string str(const Arg& a) { return std::string(a.text().value_or("")); }

// --- checks ------------------------------------------------------------------------------

std::string checkExpect(std::vector<Arg>& args)
{
    // The positions follow the expect row: PATH, OP, VALUE, TOL. A change in the order of that row
    // has to be made here too.
    const std::string op = str(args[1]);
    const Arg& value = args[2];
    // A reference into args, so that assigning to it below changes what the runner later reads.
    Arg& tolerance = args[3];
    if (op == "~") {
        if (!value.number() && !value.is<Frame>())
            return "~ compares numbers or frames, got " + value.toString();
        // The default is filled in here and not in the row, because it holds only for ~. As a row
        // fallback it would also reach lines with ==, and the test below would refuse each of
        // them.
        if (tolerance.isNil())
            tolerance = Arg(1e-6);
        return {};
    }
    // The ~ case has already returned, so a tolerance found here was written on the line: "expect
    // a == 1 0.5" is refused.
    if (!tolerance.isNil())
        return "a tolerance only follows ~";
    // Equality takes a value of any type, but the four ordering operators need something with an
    // order, so "expect a < nil" is an error.
    if (op != "==" && op != "!=" && !value.number() && !value.is<DateTime>())
        return op + " compares numbers or dates, got " + value.toString();
    return {};
}

std::string checkPrefFile(std::vector<Arg>& args)
{
    // A Nil path means the word none was written. "pref-file none" passes with its format still
    // Nil, while "pref-file none xml" is refused.
    if (args[0].isNil()) {
        if (!args[1].isNil())
            return "none takes no format";
        return {};
    }
    // Filling in raw here, and not as the row's fallback, keeps a written format distinguishable
    // from an absent one in the test above. It also gives applyPrefFile a format whenever there is
    // a path.
    if (args[1].isNil())
        args[1] = Arg(word("raw"));
    return {};
}

// --- setup --------------------------------------------------------------------------------

std::string applyDevice(Setup& s, const std::vector<Arg>& a, int)
{
    // findDeviceModel answers null for an unknown name. The dereference relies on the Device kind,
    // which admits only names from deviceModels().
    s.device = *findDeviceModel(str(a[0]));
    return {};
}

std::string applyDate(Setup& s, const std::vector<Arg>& a, int)
{
    // Stored as the wall-clock time that was written. The time zone is not consulted, so the order
    // of the date and timezone lines does not change what is stored.
    s.date = a[0].as<DateTime>();
    return {};
}

std::string applyTimeZone(Setup& s, const std::vector<Arg>& a, int)
{
    s.timeZone = str(a[0]);
    return {};
}

std::string applyLocale(Setup& s, const std::vector<Arg>& a, int)
{
    s.locale = str(a[0]);
    return {};
}

std::string applySystemVersion(Setup& s, const std::vector<Arg>& a, int)
{
    s.systemVersion = str(a[0]);
    return {};
}

std::string applyBattery(Setup& s, const std::vector<Arg>& a, int)
{
    // The dereference relies on batteryStateNamed knowing each word in kBatteryStates, so a new
    // state must be added in both places. A level left out gets no default here.
    s.battery = BatterySetting{*batteryStateNamed(str(a[0])), a[1].number()};
    return {};
}

std::string applyPref(Setup& s, const std::vector<Arg>& a, int line)
{
    std::string key = str(a[0]);
    for (const auto& p : s.prefs)
        if (p.key == key)
            return "\"" + key + "\" is set twice (first on line " + std::to_string(p.line) + ")";
    // The key is moved only now, since the loop above still compares it and puts it in the
    // message.
    s.prefs.push_back({std::move(key), a[1], line});
    return {};
}

std::string applyPrefFile(Setup& s, const std::vector<Arg>& a, int line)
{
    // Relies on checkPrefFile having run before: a path then comes with one of kPrefFormats, and
    // prefFormatNamed must know each of those for its result to be dereferenced.
    if (a[0].isNil())
        s.prefFile.reset();
    else
        s.prefFile = PrefFile{str(a[0]), *prefFormatNamed(str(a[1])), line};
    return {};
}

std::string applyExecutable(Setup& s, const std::vector<Arg>& a, int)
{
    s.executable = textOrNone(a[0]);
    return {};
}

std::string applyProcess(Setup& s, const std::vector<Arg>& a, int)
{
    // The row admits just two words, so whatever is not application means SpringBoard. A third
    // choice added to the row would fall into that case unless it is handled here.
    s.process = str(a[0]) == "application" ? ProcessKind::Application : ProcessKind::SpringBoard;
    return {};
}

std::string applyFile(Setup& s, const std::vector<Arg>& a, int line)
{
    // Entries stay in the order of their lines, and a device path that appears twice is kept
    // twice; there is no duplicate test as for prefs and icons.
    s.files.push_back({str(a[0]), str(a[1]), line});
    return {};
}

std::string applyRemove(Setup& s, const std::vector<Arg>& a, int)
{
    s.removals.push_back(str(a[0]));
    return {};
}

std::string applyIcon(Setup& s, const std::vector<Arg>& a, int line)
{
    std::string id = str(a[0]);
    // One icon line per bundle id. A line with none also counts, because it is stored as an entry
    // without a path, so a later line for the same id is refused.
    for (const auto& i : s.icons)
        if (i.bundleId == id)
            return "\"" + id + "\" has an icon already (line " + std::to_string(i.line) + ")";
    s.icons.push_back({std::move(id), textOrNone(a[1]), line});
    return {};
}

std::string applyOrientationLock(Setup& s, const std::vector<Arg>& a, int)
{
    // The row's Switch kind always yields a boolean, which as<bool>() needs; the same holds for
    // the other on/off settings below.
    s.orientationLock = a[0].as<bool>();
    return {};
}

std::string applyLocked(Setup& s, const std::vector<Arg>& a, int)
{
    s.locked = a[0].as<bool>();
    return {};
}

std::string applyListController(Setup& s, const std::vector<Arg>& a, int)
{
    s.listControllerAtBoot = a[0].as<bool>();
    return {};
}

std::string applyLockScreen(Setup& s, const std::vector<Arg>& a, int)
{
    s.lockScreenAtBoot = a[0].as<bool>();
    return {};
}

// The boot line has nothing to store, but every setup command must have an apply function, so it
// gets this one.
std::string applyNothing(Setup&, const std::vector<Arg>&, int) { return {}; }

// These lists are built during static initialisation and makeTable copies them, so the first call
// of commands() belongs after that, once main has started.
const std::vector<std::string_view> kBatteryStates = {"unknown", "unplugged", "charging", "full"};
const std::vector<std::string_view> kPrefFormats = {"xml", "binary", "raw"};

// Each row fills Command's fields in their declared order, and fields left off the end keep their
// defaults. That is why wait and run-until pass nullptr twice to reach the time effect. The 4 that
// ends the drag row is the position of DURATION after X, Y, DX and DY: "drag 10 20 0 -100 0.5"
// lasts 0.5 seconds. A parameter inserted before DURATION must raise that number.
std::vector<Command> makeTable()
{
    const Param prefFile = orAbsent(source("PATH"), "none");
    // Left without a fallback on purpose, since checkPrefFile must see whether a format was
    // written.
    const Param prefFormat = optChoice("", kPrefFormats);
    const Param text = orAbsent(req("", K::Text), "nil");
    // Takes the parameter by value, so the shared text pattern stays unchanged and serves for the
    // title, header and message of notify, each under its own name.
    auto named = [](Param p, std::string_view name) {
        p.name = name;
        return p;
    };
    // clang-format off
    return {
        // The setup, then the line that ends it.
        {"device", InSetup, {req("NAME", K::Device)}, "the phone: screen size and scale", false, nullptr, applyDevice},
        {"date", InBoth, {req("YYYY-MM-DD HH:MM[:SS]", K::Date)}, "wall clock at time 0 (setup) or a jump of it now (step), in the scenario's time zone", false, nullptr, applyDate},
        {"timezone", InBoth, {req("NAME", K::TimeZone)}, "the device's time zone", false, nullptr, applyTimeZone},
        {"locale", InBoth, {req("NAME", K::Locale)}, "the device's locale", false, nullptr, applyLocale},
        {"system-version", InBoth, {req("X.Y[.Z]", K::Version)}, "the system version the device reports", false, nullptr, applySystemVersion},
        {"battery", InBoth, {choice("STATE", kBatteryStates), opt("LEVEL", K::Level)}, "battery state and level", false, nullptr, applyBattery},
        {"pref", InBoth, {req("KEY", K::Text, "key"), req("VALUE", K::Value)}, "one key of the preference file, typed by its literal", true, nullptr, applyPref},
        {"pref-file", InBoth, {prefFile, prefFormat}, "the whole preference file taken from PATH (default format raw), or none", false, checkPrefFile, applyPrefFile},
        {"executable", InSetup, {orAbsent(req("PATH", K::Text, "path"), "none")}, "the process's first argument, or none for no arguments", false, nullptr, applyExecutable},
        {"process", InSetup, {choice("", {"springboard", "application"})}, "what the process starts as", false, nullptr, applyProcess},
        {"file", InSetup, {req("DEVICE-PATH", K::DevicePath), source("FROM-PATH")}, "copies a file into the device", true, nullptr, applyFile},
        {"remove", InSetup, {req("DEVICE-PATH", K::DevicePath)}, "removes a file from the device", true, nullptr, applyRemove},
        {"icon", InSetup, {req("BUNDLE-ID", K::BundleId), orAbsent(source("PATH"), "none")}, "an application's icon picture, or none", true, nullptr, applyIcon},
        {"orientation-lock", InBoth, {toggle("on", "off")}, "the orientation lock", false, nullptr, applyOrientationLock},
        {"locked", InSetup, {toggle("yes", "no")}, "whether the device starts locked", false, nullptr, applyLocked},
        {"list-controller", InSetup, {toggle("boot", "later")}, "when the host makes its notification list controller: at boot, or at a \"list-controller appears\" step (never without one)", false, nullptr, applyListController},
        {"lock-screen", InSetup, {toggle("boot", "later")}, "when the lock screen first appears: at boot, or at a \"lock-screen appears\" step, a wake or a lock", false, nullptr, applyLockScreen},
        {"boot", InSetup, {}, "ends the setup and starts the process; steps follow", false, nullptr, applyNothing},

        // Power.
        {"plug", InSteps, {}, "battery starts charging"},
        {"unplug", InSteps, {}, "battery stops charging"},
        {"full", InSteps, {}, "battery is full"},
        {"level", InSteps, {req("L", K::Level)}, "battery level"},

        // The host.
        {"sleep", InSteps, {opt("SOURCE", K::Integer)}, "the host asks to put the display to sleep"},
        {"lock-button", InSteps, {}, "the lock button is pressed"},
        {"home-button", InSteps, {}, "the home button is pressed"},
        {"alert", InSteps, {opt("TITLE", K::Text)}, "an alert appears"},
        {"dismiss-alert", InSteps, {}, "the host's alert goes away"},
        {"window-level", InSteps, {req("N", K::Number)}, "the host's top window level"},
        {"post", InSteps, {req("NAME", K::Word)}, "posts a Darwin notification"},
        {"respring", InSteps, {}, "restarts the host process"},
        {"layout", InSteps, {}, "the host lays out its views"},
        {"unlock", InSteps, {}, "the device unlocks"},
        {"lock", InSteps, {}, "the device locks"},
        {"orientation-override", InSteps, {toggle("on", "off"), opt("REASON", K::Text)}, "the host overrides the orientation"},
        {"list-content", InSteps, {toggle("yes", "no")}, "whether the lock screen lists content"},
        {"keypad", InSteps, {}, "the passcode keypad appears"},
        {"rotate", InSteps, {}, "the host asks whether the orientation is locked, as it does before rotating"},
        {"list-controller appears", InSteps, {}, "the host makes its notification list controller (after list-controller later)"},
        {"lock-screen appears", InSteps, {}, "the lock screen appears (viewWillAppear:)"},
        {"status-bar", InSteps, {toggle("hidden", "shown")}, "the host hides or shows its status-bar window"},

        // Touches, in screen points.
        {"tap", InSteps, {req("X", K::Number), req("Y", K::Number)}, "touch down and up at a point"},
        {"touch", InSteps, {choice("", {"down", "move", "up", "cancel"}), req("X", K::Number), req("Y", K::Number)}, "one touch phase at a point (cancel: the system takes the touch away)"},
        {"drag", InSteps, {req("X", K::Number), req("Y", K::Number), req("DX", K::Number), req("DY", K::Number),
                           opt("DURATION", K::Duration, Arg(0.3)), optChoice("", {"release", "cancel", "hold"}, Arg(word("release")))},
         "a drag from a point by an offset over DURATION seconds (0.3), then release, cancel or hold; later steps count from its end",
         false, nullptr, nullptr, TimeEffect::Lasts, 4},

        // Notifications.
        {"notify", InSteps, {req("BUNDLE-ID", K::BundleId), named(text, "TITLE"), named(text, "HEADER"), named(text, "MESSAGE"),
                             keyword("id", "ID", K::Text), keyword("parent", "PARENT-ID", K::Text),
                             flag("no-actions"), flag("no-section"), flag("no-content")},
         "a notification arrives (nil: a text is absent)"},
        {"withdraw", InSteps, {req("ID", K::Text, "notification id")}, "a notification is withdrawn"},

        // Preferences at run time (pref and pref-file are above).
        {"pref-remove", InSteps, {req("KEY", K::Text, "key")}, "removes a key from the preference file"},
        {"settings set", InSteps, {req("KEY", K::Text, "key"), req("VALUE", K::Value)}, "the settings pane sets a value"},
        {"settings respring", InSteps, {}, "the settings pane asks for a respring"},

        // Checks, output and time.
        {"expect", InSteps, {req("PATH", K::KeyPath), req("OP", K::Operator), req("VALUE", K::Expected),
                             opt("TOL", K::NonNegative, {}, "non-negative tolerance")},
         "checks a value (~ V [TOL]: within TOL, default 1e-6)", false, checkExpect},
        {"dump", InSteps, {opt("PATH", K::KeyPath)}, "prints the state (or a part of it) as JSON"},
        {"snapshot", InSteps, {req("FILE", K::HostPath)}, "draws the screen into a picture"},
        {"wait", InSteps, {req("D", K::Duration)}, "lets D seconds pass; later steps count from there", false, nullptr, nullptr, TimeEffect::Advance},
        {"run-until", InSteps, {req("T", K::Duration)}, "lets time pass until T seconds after boot", false, nullptr, nullptr, TimeEffect::RunUntil},
        {"echo", InSteps, {req("TEXT", K::RestText)}, "prints a line"},
    };
    // clang-format on
}

} // namespace

std::span<const Command> commands()
{
    // Built once, on the first call, and never changed afterwards, so spans and pointers into it
    // stay valid until the program exits.
    static const std::vector<Command> table = makeTable();
    return table;
}

} // namespace scenario
