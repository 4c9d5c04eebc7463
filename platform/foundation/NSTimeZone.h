#pragma once
// NSTimeZone: a time zone named by its IANA identifier ("Europe/Berlin", "UTC"). The system
// zone is the device's setting read afresh at every call, so a change of the device's zone
// shows at the next call. The rules behind a name are ICU's; a name ICU does not know behaves
// as GMT, as the platform's zone does when the system setting is unusable.
#include <string>

#include <runtime/ClassBuilder.h>

#include "NSString.h"

class NSDate;

class NSTimeZone final : public NSObject {
protected:
    friend struct rt::Factory;
    NSTimeZone() = default;
    explicit NSTimeZone(std::string name) : m_name(std::move(name)) {}

public:
    static Class class_();

    static rt::Ref<NSTimeZone> systemTimeZone();
    // Nil for a name ICU does not know.
    static rt::Ref<NSTimeZone> timeZoneWithName(const std::string& name);

    const std::string& name() const { return m_name; }
    // Offset from GMT in seconds at `date` (daylight saving included); at the device's current
    // date for nil.
    long secondsFromGMTForDate(const NSDate* date) const;

private:
    std::string m_name = "GMT";
};
