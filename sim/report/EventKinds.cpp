/*
 * Sorts a trace line by its category first: a failure needs no look at the message, a step is
 * judged by its command word, a host line by how its message begins. The first match wins, and a
 * line that matches nothing gives an empty kind.
 */
#include "EventKinds.h"

namespace sim::report {

namespace {

// "line 12: tap 187 600" -> "tap"
std::string_view stepCommand(std::string_view message)
{
    const auto colon = message.find(": ");
    // Without a colon and space the command is empty, which matches no word and so gives no kind.
    if (colon == std::string_view::npos)
        return {};
    auto rest = message.substr(colon + 2);
    return rest.substr(0, rest.find(' '));
}

} // namespace

std::string eventKindOf(std::string_view category, std::string_view message)
{
    if (category == "failed")
        return "failure";
    if (category == "step") {
        const auto command = stepCommand(message);
        if (command == "tap" || command == "touch" || command == "drag")
            return "touch";
        if (command == "plug" || command == "unplug" || command == "full" || command == "battery" || command == "level")
            return "power";
        return "";
    }
    if (category != "host")
        return "";
    if (message.starts_with("sleep request"))
        return "sleep";
    if (message.starts_with("lock button") || message.starts_with("home button"))
        return "button";
    if (message.starts_with("alert"))
        return "alert";
    if (message.starts_with("notification") || message.starts_with("performed the"))
        return "notification";
    if (message.starts_with("SpringBoard"))
        return "respring";
    if (message.starts_with("device unlocked") || message.starts_with("device locked"))
        return "lock";
    return "";
}

} // namespace sim::report
