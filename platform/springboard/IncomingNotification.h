#pragma once
// IncomingNotification: what a notification that arrives at the host carries. Every text and
// identifier may be absent, as the host's own requests allow; an empty identifier asks the
// host to make one up.
#include <optional>
#include <string>

namespace springboard {

struct IncomingNotification {
    std::string identifier;                             // empty: the host numbers it
    std::optional<std::string> sectionIdentifier;       // the application's bundle identifier
    std::optional<std::string> parentSectionIdentifier; // the application that groups it
    bool hasContent = true;                             // false: the request answers no content
    std::optional<std::string> title, header, message;
    bool hasActions = true; // false: no default and no close action
};

} // namespace springboard
