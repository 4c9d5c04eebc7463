/*
 * Supplies the named roots from which inspector paths start, and checks paths against them. Each
 * root is registered as a function that builds its value from the simulator's state when called:
 * the springboard host, the device, the process's Darwin centre, the preference file or the
 * extension. The extension is reached through functions looked up by name in the host, which fill
 * plain structs that are then turned into records. Roots that need the host or one of those
 * functions answer nil without it, except the keypad, which answers an empty list.
 */
#include "InspectorRoots.h"

#include "PostRecorder.h"
#include "PreferenceValues.h"

#include <contract/DuskwellContract.h>
#include <foundation/DarwinNotifyCenter.h>
#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/PropertyListFile.h>
#include <foundation/RunLoop.h>
#include <runtime/MessageSend.h>
#include <springboard/Host.h>
#include <uikit/UIWindow.h>

namespace sim {

namespace {

// Null when there is no current host, so callers here test it before they use it.
springboard::Host* host() { return springboard::Host::current(); }

template <class T>
InspectValue object(const rt::Weak<T>& w)
{
    return InspectValue(Id(w.get()));
}

// Turns the host's state into a record, copying its logs entry by entry in their order. Counters
// are cast to int64_t, the integer type that an expectation treats as a number. Optional fields
// become nil when unset, so a scenario can tell "not yet known" from false or 0.
InspectValue hostRecord()
{
    if (!host())
        return {};
    const auto& s = host()->state();
    InspectList notes, actions, levels, overrides, answers, listCalls, titles, libraries, loadErrors, touches;
    for (auto& n : s.biometricNotes)
        notes.emplace_back(InspectRecord{{"note", n.note}, {"time", n.time}});
    for (auto& a : s.performedActions)
        actions.emplace_back(InspectRecord{{"action", a.action}, {"request", a.requestIdentifier}, {"app", a.bundleIdentifier},
                                           {"origin", a.originClass}, {"parameters", a.withParameters}, {"time", a.time}});
    for (auto& t : s.touches)
        touches.emplace_back(InspectRecord{{"x", t.x}, {"y", t.y}, {"view", t.viewClass}, {"time", t.time}});
    for (double l : s.windowLevelRequests)
        levels.emplace_back(l);
    // Both arms are wrapped in InspectValue because a conditional needs one common type; an
    // override without a reason reads as nil.
    for (auto& o : s.orientationOverrides)
        overrides.emplace_back(InspectRecord{{"enabled", o.enabled}, {"reason", o.reason ? InspectValue(*o.reason) : InspectValue()}});
    for (bool a : s.orientationAnswers)
        answers.emplace_back(a);
    for (bool c : s.listHasContentCalls)
        listCalls.emplace_back(c);
    for (auto& t : s.alertTitles)
        titles.emplace_back(t);
    for (auto& l : s.loadedLibraries)
        libraries.emplace_back(l);
    for (auto& e : s.loadErrors)
        loadErrors.emplace_back(e);
    return InspectRecord{
        {"displayOn", s.displayOn},
        {"locked", s.locked},
        {"screen", s.screen},
        {"sleepRequests", static_cast<int64_t>(s.sleepRequests)},
        {"sleeps", static_cast<int64_t>(s.hostSleeps)},
        {"sleepCompletions", static_cast<int64_t>(s.sleepCompletionsRun)},
        {"lastSleepSource", s.lastSleepSource ? InspectValue(static_cast<int64_t>(*s.lastSleepSource)) : InspectValue()},
        {"wakes", static_cast<int64_t>(s.wakes)},
        {"lockScreenAppearances", static_cast<int64_t>(s.lockScreenAppearances)},
        {"screenOffMode", s.screenOffMode},
        {"chargingViewVisible", s.chargingViewVisible},
        {"chargingViewRequests", static_cast<int64_t>(s.chargingViewRequests)},
        {"chargingViewShows", static_cast<int64_t>(s.chargingViewShows)},
        {"powerNotifications", static_cast<int64_t>(s.powerNotifications)},
        {"gestureViewInteraction", s.gestureViewInteraction},
        {"biometricNotes", notes},
        {"alertsCreated", static_cast<int64_t>(s.alertsCreated)},
        {"alertsShown", static_cast<int64_t>(s.alertsShown)},
        {"alertTitles", titles},
        {"performedActions", actions},
        {"touches", touches},
        {"listHasContentCalls", listCalls},
        {"listHasContent", s.listHasContent ? InspectValue(*s.listHasContent) : InspectValue()},
        {"orientationUserLock", s.orientationUserLock},
        {"orientationOverrides", overrides},
        {"orientationAnswers", answers},
        {"windowLevelRequests", levels},
        {"statusBarWindowLevel", s.statusBarWindowLevel},
        {"keypadVisible", s.keypadVisible},
        {"relaunchRequests", static_cast<int64_t>(s.relaunchRequests)},
        {"relaunches", static_cast<int64_t>(s.relaunches)},
        {"loadedLibraries", libraries},
        {"loadErrors", loadErrors},
    };
}

// Needs no host. The date is an InspectDate, so it compares with a `date:` literal, and the screen
// is a nested record that a path has to step into.
InspectValue deviceRecord()
{
    auto& d = platform::Device::current();
    return InspectRecord{{"batteryState", static_cast<int64_t>(d.batteryState)},
                         {"batteryLevel", d.batteryLevel},
                         {"timeZone", d.timeZone},
                         {"locale", d.locale},
                         {"systemVersion", d.systemVersion},
                         {"date", InspectDate{d.currentDate()}},
                         {"screen", InspectRecord{{"name", d.screen.name}, {"width", d.screen.width}, {"height", d.screen.height},
                                                  {"scale", d.screen.scale}}}};
}

// Finds a function of the extension by its name. The cast checks nothing: F has to be the
// signature the extension really gives that function, or the call through it is undefined. Without
// a host the answer is null, and callers must test for that.
template <class F>
F* symbol(const char* name)
{
    return host() ? reinterpret_cast<F*>(host()->extensionSymbol(name)) : nullptr;
}

InspectValue hooksRecord()
{
    auto* list = symbol<size_t(DuskwellHookStatus*, size_t)>("DuskwellHookStatusList");
    if (!list)
        return {};
    DuskwellHookStatus rows[32];
    // The returned count is capped at the size of rows, so a list function that reports more
    // entries than it was given room for can't send the loop past the array: a return of 40 still
    // reads 32. Hooks beyond the 32nd would not show.
    size_t n = std::min<size_t>(list(rows, 32), 32);
    InspectRecord r;
    for (size_t i = 0; i < n; ++i)
        r[rows[i].row] = rows[i].installed;
    return r;
}

InspectValue capturesRecord()
{
    auto* read = symbol<void(DuskwellCapturesView*)>("DuskwellReadCaptures");
    if (!read)
        return {};
    // Zeroed before the call, so a field the extension leaves alone reads as a null object and not
    // as leftover memory.
    DuskwellCapturesView v{};
    read(&v);
    return InspectRecord{{"listController", Id(v.listController)},
                         {"lockScreenController", Id(v.lockScreenController)},
                         {"systemGestureView", Id(v.systemGestureView)}};
}

InspectValue settingsRecord()
{
    auto* read = symbol<void(DuskwellSettingsView*)>("DuskwellReadSettings");
    if (!read)
        return {};
    DuskwellSettingsView v{};
    read(&v);
    // Copies the characters, so the record doesn't depend on how long the extension keeps its
    // string. The null test has to come first, since building a std::string from a null pointer is
    // undefined; a null colour reads as nil.
    auto colour = [](const char* c) { return c ? InspectValue(std::string(c)) : InspectValue(); };
    return InspectRecord{{"enableNotifications", v.enableNotifications},
                         {"enableButtons", v.enableButtons},
                         {"enableRange", v.enableRange},
                         {"startHour", static_cast<int64_t>(v.startHour)},
                         {"endHour", static_cast<int64_t>(v.endHour)},
                         {"chargingAnimation", v.chargingAnimation},
                         {"transition", v.transition},
                         {"brightness", v.brightness},
                         {"nightstandColour", colour(v.nightstandColour)},
                         {"animationColour", colour(v.animationColour)},
                         {"animateWhenLocked", v.animateWhenLocked}};
}

// The Darwin names this process observes, one entry per registration, in order.
InspectValue darwinRecord()
{
    // Registrations aren't merged by name: a name observed twice gives two entries, which lets a
    // scenario notice a double registration. The posted list holds what this process's centre
    // reports as posted.
    InspectList observed, posted;
    for (auto& r : platform::Process::current().darwinCenter().registrations())
        observed.emplace_back(InspectRecord{{"name", r.name}, {"suspension", static_cast<int64_t>(r.suspensionBehavior)}});
    for (auto& p : platform::Process::current().darwinCenter().posted())
        posted.emplace_back(p);
    return InspectRecord{{"observed", observed}, {"posted", posted}};
}

const char* kindName(platform::PropertyList::Kind kind)
{
    using K = platform::PropertyList::Kind;
    // The switch has no default, so a compiler with that warning on can point out a new kind that
    // lacks a name here; until then it would read as empty text.
    switch (kind) {
    case K::Boolean: return "boolean";
    case K::Integer: return "integer";
    case K::Real: return "real";
    case K::String: return "string";
    case K::Date: return "date";
    case K::Data: return "data";
    case K::Array: return "array";
    case K::Dictionary: return "dictionary";
    }
    return "";
}

// A stored value as a path reads it: dates as seconds since 1970, data as lowercase hex.
InspectValue storedValue(const platform::PropertyList& p)
{
    // Picks the form by the stored type at compile time, and calls itself for the items of arrays
    // and dictionaries, so nesting is kept to its full depth. Because a date becomes a plain
    // number here, an expectation has to compare it with a number: a `date:` literal would be a
    // mismatch of kinds. Data becomes text and compares with a text literal.
    return p.visit([](const auto& v) -> InspectValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, platform::PropertyList::Date>) {
            return InspectValue(static_cast<double>(v.secondsSince1970));
        } else if constexpr (std::is_same_v<T, platform::PropertyList::Data>) {
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string hex;
            // Each byte gives two digits, the high half first: 0xA5 becomes "a5", and 0x0F keeps
            // its leading zero as "0f".
            for (uint8_t b : v)
                hex += {kDigits[b >> 4], kDigits[b & 15]};
            return InspectValue(std::move(hex));
        } else if constexpr (std::is_same_v<T, platform::PropertyList::Array>) {
            InspectList items;
            for (const auto& item : v)
                items.push_back(storedValue(item));
            return InspectValue(std::move(items));
        } else if constexpr (std::is_same_v<T, platform::PropertyList::Dictionary>) {
            InspectRecord entries;
            for (const auto& [key, item] : v)
                entries[key] = storedValue(item);
            return InspectValue(std::move(entries));
        } else {
            return InspectValue(v);
        }
    });
}

// The preference file as it is on the device now: every stored key with its kind and value,
// and every key the extension reads, with nil for both when the file lacks it (no file, or one
// that is unreadable or whose root is no dictionary, lacks them all).
InspectValue preferenceFile()
{
    // The known keys go in first with nil, and the file's entries then replace them. The order
    // matters: seeding afterwards would wipe out what was read. Keys in the file that the table
    // doesn't list are added as well.
    InspectRecord keys;
    for (const auto& entry : duskwell::kPreferenceTable)
        keys[std::string(entry.name)] = InspectRecord{{"kind", InspectValue()}, {"value", InspectValue()}};
    // Read anew on each call, so a change to the file between two reads is seen.
    auto file = platform::PropertyListFile::read(kPreferencePath);
    // A failed read and a root that is no dictionary both end as a null pointer, which skips the
    // loop and leaves the seeded nils.
    if (const auto* dictionary = file ? file->asDictionary() : nullptr)
        for (const auto& [key, value] : *dictionary)
            keys[key] = InspectRecord{{"kind", kindName(value.kind())}, {"value", storedValue(value)}};
    return keys;
}

InspectValue windowsList()
{
    // Keeps the order windowsByLevel() gives, so an index in a path counts along that order.
    InspectList l;
    for (auto& w : UIWindow::windowsByLevel())
        l.emplace_back(Id(w.get()));
    return l;
}

} // namespace

// Adds the roots and the members to describe for four UIKit classes to the given inspector. The
// roots are passed as functions and not as values, so this can run before there is a host.
void addInspectorRoots(Inspector& in)
{
    in.addRoot("host", &hostRecord);
    in.addRoot("device", &deviceRecord);
    in.addRoot("clock", [] { return InspectValue(InspectRecord{{"now", platform::RunLoop::main().now()}}); });
    in.addRoot("hooks", &hooksRecord);
    in.addRoot("captures", &capturesRecord);
    in.addRoot("settings", &settingsRecord);
    in.addRoot("prefs", &preferenceFile);
    // The class is looked up by name when the root is called, not when it is registered, so it
    // need not exist yet at this point.
    in.addRoot("controller", [] { return InspectValue(rt::send<Id>(objc_getClass("DuskwellSystemController"), DW_SEL("sharedInstance"))); });
    in.addRoot("windows", &windowsList);
    in.addRoot("darwin", &darwinRecord);
    // Comes from PostRecorder and carries a time for each post, unlike the "posted" list under
    // "darwin", whose entries are copied from the Darwin centre without one.
    in.addRoot("posted", [] {
        InspectList posts;
        for (auto& p : PostRecorder::shared().posts())
            posts.emplace_back(InspectRecord{{"name", p.name}, {"time", p.time}});
        return InspectValue(posts);
    });
    // The host is tested before its state is touched, here and in the similar roots below. Each
    // call reads the weak reference again, so the answer follows the host when it changes the
    // object.
    in.addRoot("statusBar", [] { return host() ? object(host()->state().statusBarWindow) : InspectValue(); });
    in.addRoot("lockScreen", [] { return host() ? object(host()->state().lockScreen) : InspectValue(); });
    in.addRoot("listController", [] { return host() ? object(host()->state().listController) : InspectValue(); });
    in.addRoot("priorityList", [] { return host() ? object(host()->state().priorityList) : InspectValue(); });
    // Without a host this is an empty list and not nil, so `keypad == nil` fails even then.
    in.addRoot("keypad", [] {
        InspectList buttons;
        if (host())
            for (auto& b : host()->state().keypadButtons)
                buttons.emplace_back(Id(b.get()));
        return InspectValue(buttons);
    });
    in.addRoot("gestureView", [] { return host() ? object(host()->state().gestureView) : InspectValue(); });

    in.describeClass("UIWindow", {"class", "windowLevel", "hidden", "frame", "alpha", "subviews"});
    in.describeClass("UILabel", {"class", "text", "frame", "alpha", "presentedAlpha", "hidden", "textColor"});
    in.describeClass("UIView", {"class", "frame", "presentedFrame", "alpha", "presentedAlpha", "hidden", "transform", "userInteractionEnabled",
                                "backgroundColor", "subviews"});
    in.describeClass("UIViewController", {"class", "view"});
}

// Checks a path against the same roots that a run registers, so a new root added above is known
// here too. The inspector is built on the first call and shared by later ones; being const, it
// can't gain roots afterwards.
std::string checkInspectorPath(std::string_view path)
{
    static const Inspector roots = [] {
        Inspector in;
        addInspectorRoots(in);
        return in;
    }();
    return roots.check(path);
}

} // namespace sim
