/*
 * Answers a zone's offset from GMT by looking up its rules in ICU on every call, since the object
 * itself stores just the name.
 */
#include "NSTimeZone.h"

#include "Device.h"
#include "IcuNames.h"
#include "NSDate.h"

rt::Ref<NSTimeZone> NSTimeZone::systemTimeZone() { return rt::make<NSTimeZone>(platform::Device::current().timeZone); }

rt::Ref<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name)
{
    auto zone = platform::icuTimeZone(name);
    icu::UnicodeString zoneId;
    // An unrecognised name shows as ICU's unknown-zone id on the zone that comes back, so the id
    // is tested rather than a null. The object keeps the name as given, not ICU's id.
    if (name.empty() || zone->getID(zoneId) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID, -1, US_INV))
        return nullptr;
    return rt::make<NSTimeZone>(name);
}

long NSTimeZone::secondsFromGMTForDate(const NSDate* date) const
{
    double seconds = date ? date->timeIntervalSince1970() : platform::Device::current().currentDate();
    auto zone = platform::icuTimeZone(m_name);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes milliseconds since 1970, with false marking them as UTC, and answers in
    // milliseconds: Berlin in summer gives 3600000 + 3600000, so 7200 seconds.
    zone->getOffset(seconds * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

Class NSTimeZone::class_()
{
    return rt::ClassBuilder::subclass<NSTimeZone, NSObject>("NSTimeZone", [](rt::ClassBuilder& b) {
        b.classMethod("systemTimeZone", +[](id, SEL) -> Id { return NSTimeZone::systemTimeZone(); });
        b.classMethod("timeZoneWithName:", +[](id, SEL, id name) -> Id {
            auto* s = dynamic_cast<NSString*>(name);
            return s ? NSTimeZone::timeZoneWithName(s->utf8()) : nullptr;
        });
        b.method("name", +[](id self, SEL) -> Id { return NSString::make(static_cast<NSTimeZone*>(self)->name()); });
        b.method("secondsFromGMTForDate:", +[](id self, SEL, id date) {
            return static_cast<NSTimeZone*>(self)->secondsFromGMTForDate(dynamic_cast<NSDate*>(date));
        });
    });
}
