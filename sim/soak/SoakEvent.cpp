/*
 * Puts an event into one line for a reader, and changes nothing. describe() picks the wording by
 * kind and names just the fields that kind uses, with small helpers for numbers, optional texts,
 * restarts and preference values.
 */
#include "SoakEvent.h"

#include <cstdio>

#include <foundation/PropertyListCodec.h>

namespace soak {

namespace {

// Three decimals make the line readable but not exact: 0.0004 prints as 0.000, so an event cannot
// be rebuilt precisely from its description.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// An absent text prints as nil without quotes, which tells it apart from a text that reads "nil".
// Quotes inside the text are not escaped.
std::string quoted(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "nil"; }

// The default covers None, for which SoakDriver::restart() does nothing.
const char* restartName(SoakEvent::Restart r)
{
    switch (r) {
    case SoakEvent::Restart::Reload: return "reload notification";
    case SoakEvent::Restart::RespringByHost: return "respring by the host";
    case SoakEvent::Restart::RespringByName: return "respring by name";
    default: return "nothing";
    }
}

// A value in one line, as its XML text without the document around it.
std::string valueText(const platform::PropertyList& value)
{
    // The value is wrapped in an array so that its XML has a known pair of tags to cut at,
    // whatever its own type.
    auto xml = platform::PropertyListCodec::write(platform::PropertyList::Array{value}, platform::PropertyListCodec::Format::XML);
    if (!xml)
        return "(unwritable)";
    std::string s = *xml;
    // Takes the first opening tag and the last closing one, so an array inside the value stays
    // whole. The 7 is the length of "<array>"; a real of 0.5 comes out as its own real element,
    // without the wrapper.
    const auto open = s.find("<array>"), close = s.rfind("</array>");
    if (open != std::string::npos && close != std::string::npos)
        s = s.substr(open + 7, close - open - 7);
    std::string line;
    // Removes the line breaks and tabs of the layout to keep the report to one line; those inside
    // a string value go too.
    for (char c : s)
        if (c != '\n' && c != '\t')
            line += c;
    return line;
}

} // namespace

std::string SoakEvent::describe() const
{
    switch (kind) {
    case Kind::Plug: return "plug";
    case Kind::Unplug: return "unplug";
    case Kind::Full: return "full";
    case Kind::Level: return "level " + number(level);
    case Kind::Sleep: return "sleep request (source " + std::to_string(sleepSource) + ")";
    case Kind::LockButton: return "lock button";
    case Kind::HomeButton: return "home button";
    case Kind::Alert: return "alert \"" + text + "\"";
    case Kind::DismissAlert: return "dismiss alert";
    case Kind::Unlock: return "unlock";
    case Kind::Lock: return "lock";
    case Kind::Keypad: return "keypad";
    case Kind::WindowLevel: return "window level " + number(level);
    case Kind::Respring: return std::string("respring (") + restartName(restart) + ")";
    case Kind::Tap: return "tap " + number(x) + " " + number(y);
    case Kind::TapView: return "tap the touchable view at " + number(fraction);
    case Kind::Drag:
        return "drag " + number(x) + " " + number(y) + " by " + number(dx) + " " + number(dy) + " over " + number(duration) + " s, " +
               (release ? "released" : "cancelled");
    case Kind::SwipeCard:
        return "swipe the quick look by " + number(dx) + " " + number(dy) + " over " + number(duration) + " s, " +
               (release ? "released" : "cancelled");
    case Kind::Notify:
        return "notify " + notification.identifier + " from " + quoted(notification.sectionIdentifier) + " (parent " +
               quoted(notification.parentSectionIdentifier) + ") " + quoted(notification.title) + " " + quoted(notification.header) + " " +
               quoted(notification.message) + (notification.hasActions ? "" : " no-actions") + (notification.hasContent ? "" : " no-content");
    // Reads "withdraw none" when the generator had sent nothing yet.
    case Kind::Withdraw: return "withdraw " + text;
    case Kind::Preference: return "pref " + key + " = " + valueText(value) + ", then " + restartName(restart);
    }
    // Reached only if kind holds a value outside the enumeration.
    return "?";
}

} // namespace soak
