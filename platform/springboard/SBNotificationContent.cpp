/*
 * Answers message sends for the three texts, turning a stored optional string into an NSString
 * when it is asked for.
 */
#include "SBNotificationContent.h"

#include <foundation/NSString.h>

namespace {
// An absent text answers nil, while a present but empty one answers an empty NSString.
Id text(const std::optional<std::string>& s) { return s ? Id(NSString::make(*s)) : Id(); }
} // namespace

Class SBNotificationContent::class_()
{
    return rt::ClassBuilder::subclass<SBNotificationContent, NSObject>("SBNotificationContent", [](rt::ClassBuilder& b) {
        b.method("title", +[](id self, SEL) { return text(static_cast<SBNotificationContent*>(self)->title()); });
        b.method("header", +[](id self, SEL) { return text(static_cast<SBNotificationContent*>(self)->header()); });
        b.method("message", +[](id self, SEL) { return text(static_cast<SBNotificationContent*>(self)->message()); });
    });
}
