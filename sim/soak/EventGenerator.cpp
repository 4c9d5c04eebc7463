/*
 * Draws the soak's random events and the waits between them. A caller alternates gap() and next():
 * next() leaves the kind it chose in m_last, gap() uses it to pick the wait and may set
 * m_followUp, and next() then obeys and clears that flag. Notifications leave their identifiers in
 * m_sent, from which later withdrawals choose. All draws share m_random, so adding, removing or
 * reordering one changes what a given seed yields from there on.
 */
#include "EventGenerator.h"

#include <array>
#include <cstdio>

#include <contract/DuskwellContract.h>

namespace soak {

namespace {

using Kind = SoakEvent::Kind;
using platform::PropertyList;

// Hours 22 to 23 and 0 to 6 are night; 7 is already day.
bool isNight(int hour) { return hour >= 22 || hour < 7; }

// The weights are relative and need no fixed total. The night column adds up to 81, so Plug, at 6,
// is about 7% of night draws.
struct Weighted {
    Kind kind;
    double night, day;
};

// How often each event comes, relative to the others, by night and by day.
constexpr std::array<Weighted, 20> kWeights{{
    {Kind::Plug, 6, 3},        {Kind::Unplug, 2, 5},     {Kind::Full, 1, 1},         {Kind::Level, 2, 2},
    {Kind::Sleep, 10, 8},      {Kind::LockButton, 5, 6}, {Kind::HomeButton, 4, 6},   {Kind::Alert, 2, 2},
    {Kind::DismissAlert, 2, 2}, {Kind::Unlock, 1, 5},    {Kind::Lock, 1, 2},         {Kind::Keypad, 1, 2},
    {Kind::WindowLevel, 1, 1}, {Kind::Respring, 1, 1},   {Kind::Tap, 10, 12},        {Kind::TapView, 10, 10},
    {Kind::Drag, 5, 6},        {Kind::Notify, 10, 8},    {Kind::Withdraw, 4, 4},     {Kind::Preference, 3, 3},
}};

constexpr const char* kApplications[] = {"com.example.mail", "com.example.chat", "com.example.calendar",
                                         "com.emberfinch.Kindlewatt"}; // the last is one the nightstand skips
constexpr const char* kWords[] = {"Dinner", "Meeting moved", "See you at eight", "Reminder", "", "A rather long line of text that wraps"};

} // namespace

EventGenerator::EventGenerator(std::uint64_t seed, double screenWidth, double screenHeight)
    : m_random(seed), m_width(screenWidth), m_height(screenHeight)
{
}

// Must run before next() for a follow-up to happen, since only here can m_followUp become true.
double EventGenerator::gap(int localHour)
{
    // The chance is drawn only when the last event was a notification. A follow-up puts its own
    // kind in m_last, so it cannot lead straight to another follow-up.
    m_followUp = m_last == Kind::Notify && m_random.chance(0.4);
    // Even the longest of these waits, 3.5 s, falls inside the card's four seconds.
    if (m_followUp)
        return m_random.between(0.3, 3.5);
    // Events that start the face's or the layer's animations are often chased by another
    // inside them, where the races are.
    const bool startsAnimation = m_last == Kind::Sleep || m_last == Kind::LockButton || m_last == Kind::HomeButton ||
                                 m_last == Kind::Plug || m_last == Kind::Unplug || m_last == Kind::Alert || m_last == Kind::Tap ||
                                 m_last == Kind::TapView;
    // When this chance fails, the wait comes from the general mix below, which can still be short.
    if (startsAnimation && m_random.chance(0.25))
        return m_random.between(0.02, 0.6);
    // One draw chooses among three ranges: 0.2 gives a burst, 0.5 a pause of 2 to 25 s, and 0.9 a
    // long silence, with 35%, 35% and 30% of the draws.
    const double r = m_random.unit();
    if (r < 0.35)
        return m_random.between(0.05, 2);
    if (r < 0.7)
        return m_random.between(2, 25);
    return m_random.exponential(isNight(localHour) ? 1200 : 400);
}

SoakEvent EventGenerator::next(int localHour)
{
    std::array<double, kWeights.size()> weights{};
    for (std::size_t i = 0; i < kWeights.size(); ++i)
        weights[i] = isNight(localHour) ? kWeights[i].night : kWeights[i].day;
    SoakEvent e;
    // A follow-up bypasses the table: 70% are swipes and 30% taps on a view. SwipeCard has no
    // weight in the table, so this is the only place it is chosen.
    e.kind = m_followUp ? (m_random.chance(0.7) ? Kind::SwipeCard : Kind::TapView)
                        : kWeights[m_random.weighted(weights.data(), weights.size())].kind;
    // Cleared once used, so that a second next() without a gap() between draws from the table
    // again.
    m_followUp = false;
    m_last = e.kind;
    switch (e.kind) {
    case Kind::Level: e.level = m_random.between(0.01, 1); break;
    case Kind::Sleep: e.sleepSource = static_cast<long>(m_random.below(4)); break;
    case Kind::Alert: e.text = m_random.pick({"Low Battery", "Alarm", "Update"}); break;
    // SoakInvariants::check() wants the status-bar window to stay at the nightstand's level while
    // a nightstand exists; these requests put that rule to the test.
    case Kind::WindowLevel: e.level = m_random.pick({0.0, 1000.0, 2000.0, 10000.0, -1.0}); break;
    case Kind::Respring: e.restart = m_random.chance(0.5) ? SoakEvent::Restart::RespringByHost : SoakEvent::Restart::RespringByName; break;
    case Kind::Tap:
        e.x = m_random.between(0, m_width);
        e.y = m_random.between(0, m_height);
        break;
    case Kind::TapView: e.fraction = m_random.unit(); break;
    // The travel is not clipped to the screen: on a width of 320, a start at 300 with a dx of 200
    // ends at 500.
    case Kind::Drag:
        e.x = m_random.between(0, m_width);
        e.y = m_random.between(0, m_height);
        e.dx = m_random.between(-m_width, m_width);
        e.dy = m_random.between(-m_height / 2, m_height / 2);
        e.duration = m_random.between(0.05, 0.8);
        e.release = m_random.chance(0.8);
        break;
    case Kind::SwipeCard:
        // Mostly up, where the quick reply is; now and then down, which settles it back.
        e.dx = m_random.between(-20, 20);
        // Screen y grows downwards, so a negative dy moves up. The start stays unset because
        // SoakDriver::swipeCard() finds it from the card.
        e.dy = m_random.chance(0.85) ? -m_random.between(10, 260) : m_random.between(5, 80);
        e.duration = m_random.between(0.1, 0.7);
        e.release = m_random.chance(0.8);
        break;
    case Kind::Notify: e.notification = notification(); break;
    case Kind::Withdraw:
        // Generated identifiers are "n" and a number, so "none" matches no notification made here
        // and the withdrawal finds nothing of ours.
        if (m_sent.empty()) {
            e.text = "none";
        } else {
            // Mostly one of the latest, which are the ones still likely pending.
            const std::size_t back = std::min(m_sent.size(), std::size_t{6});
            // With ten sent, back is 6 and the index runs from 9 down to 4; with two sent, back is
            // 2, which keeps the subtraction from passing below zero. Withdrawn identifiers stay
            // in the list, so one may be withdrawn twice.
            e.text = m_sent[m_sent.size() - 1 - m_random.below(back)];
        }
        break;
    case Kind::Preference: m_last = Kind::Preference; return preference();
    default: break;
    }
    return e;
}

springboard::IncomingNotification EventGenerator::notification()
{
    springboard::IncomingNotification n;
    // The counter goes up before use, so identifiers run n1, n2 and so on without repeats within
    // one generator.
    n.identifier = "n" + std::to_string(++m_notifications);
    // One text in ten is absent altogether. The return type is spelled out because the two returns
    // have different types.
    auto word = [&]() -> std::optional<std::string> {
        if (m_random.chance(0.1))
            return std::nullopt;
        return std::string(kWords[m_random.below(std::size(kWords))]);
    };
    if (!m_random.chance(0.05))
        n.sectionIdentifier = kApplications[m_random.below(std::size(kApplications))];
    if (m_random.chance(0.15))
        n.parentSectionIdentifier = kApplications[m_random.below(std::size(kApplications))];
    n.title = word();
    n.header = word();
    n.message = word();
    n.hasActions = !m_random.chance(0.15);
    n.hasContent = !m_random.chance(0.05);
    m_sent.push_back(n.identifier);
    // Keeps the list from growing through a long soak. Withdrawals look only at the newest six, so
    // dropping the oldest of 65 never removes a candidate.
    if (m_sent.size() > 64)
        m_sent.erase(m_sent.begin());
    return n;
}

// Gives 70% plain colours, 20% with an alpha suffix such as ":0.37", and 10% strings outside those
// two forms.
std::string EventGenerator::colour()
{
    // Exactly enough for "#", six digits and the terminator; the bound on the draw keeps the
    // number at ffffff or below, so a seventh digit cannot appear.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(m_random.below(0x1000000)));
    const double r = m_random.unit();
    if (r < 0.7)
        return hex;
    if (r < 0.9) {
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, ":%.2f", m_random.unit());
        return hex + std::string(alpha);
    }
    return m_random.pick({"red", "#12", "", "#ff0000:1.", "#GGGGGG"});
}

// A value for the table's key, mostly of its own kind and within what the settings pane
// stores (hours 0 to 24 as reals, brightness 0 to 1), sometimes of another kind that the
// reading rule still makes sense of.
PropertyList EventGenerator::valueFor(std::size_t index)
{
    // The index must be below the table's size; both callers take it from that size.
    const auto& entry = duskwell::kPreferenceTable[index];
    const bool odd = m_random.chance(0.15);
    switch (entry.kind) {
    case duskwell::PreferenceKind::Boolean:
        if (odd)
            return m_random.chance(0.5) ? PropertyList(m_random.pick({"YES", "no", "1", "0"})) : PropertyList(m_random.pick({0, 1, 2}));
        // "enable" stays on mostly, or most of a soak would have no nightstand at all.
        return PropertyList(entry.name == "enable" ? m_random.chance(0.85) : m_random.chance(0.5));
    case duskwell::PreferenceKind::Hour:
        // -5 and 30 lie outside the day, and "x" is no number, so the reader also meets hours it
        // cannot use as they stand.
        if (odd)
            return m_random.chance(0.5) ? PropertyList(m_random.pick({"22", "6.5", "x"})) : PropertyList(m_random.pick({-5, 30, 0, 23}));
        return PropertyList(m_random.between(0, 24));
    case duskwell::PreferenceKind::Number:
        if (odd)
            return m_random.chance(0.5) ? PropertyList(m_random.pick({"0.3", "1", "0"})) : PropertyList(m_random.pick({0, 1}));
        return PropertyList(m_random.unit());
    case duskwell::PreferenceKind::Colour:
        if (odd)
            return PropertyList(7);
        return PropertyList(colour());
    }
    // The four kinds above all return, so this serves only a kind the switch does not list.
    return PropertyList(false);
}

SoakEvent EventGenerator::preference()
{
    SoakEvent e;
    e.kind = Kind::Preference;
    const std::size_t index = m_random.below(duskwell::kPreferenceTable.size());
    e.key = std::string(duskwell::kPreferenceTable[index].name);
    e.value = valueFor(index);
    const double r = m_random.unit();
    // Half the changes ask for a reload, 35% for a respring by name and 15% for one by the host; a
    // draw of 0.7, for example, gives the respring by name.
    e.restart = r < 0.5 ? SoakEvent::Restart::Reload : r < 0.85 ? SoakEvent::Restart::RespringByName : SoakEvent::Restart::RespringByHost;
    return e;
}

// Uses the same random stream as the events, so calling it at another point changes the events
// that follow. Keys come in table order, each at most once, and the list can be empty even when
// the first chance fails.
std::vector<std::pair<std::string, PropertyList>> EventGenerator::initialPreferences()
{
    std::vector<std::pair<std::string, PropertyList>> prefs;
    if (m_random.chance(0.3))
        return prefs; // no file: every default
    for (std::size_t i = 0; i < duskwell::kPreferenceTable.size(); ++i)
        if (m_random.chance(0.5))
            prefs.emplace_back(std::string(duskwell::kPreferenceTable[i].name), valueFor(i));
    return prefs;
}

} // namespace soak
