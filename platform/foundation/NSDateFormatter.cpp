/*
 * Turns a date into text in two steps: stringFromDate unwraps the instant, then format picks the
 * zone and locale and hands them with the pattern to the calling thread's cache.
 */
#include "NSDateFormatter.h"

#include "DateFormatCache.h"
#include "Device.h"

// The fallback is returned but not stored, so asking for the zone does not pin the formatter to
// the device's present one.
rt::Ref<NSTimeZone> NSDateFormatter::timeZone() const { return m_timeZone ? m_timeZone : NSTimeZone::systemTimeZone(); }

rt::Ref<NSLocale> NSDateFormatter::locale() const { return m_locale ? m_locale : NSLocale::currentLocale(); }

std::string NSDateFormatter::format(double secondsSince1970) const
{
    // Read the device's settings in place rather than through new objects: this runs for every
    // clock refresh.
    const auto& device = platform::Device::current();
    // Zone and locale fall back independently: a formatter with just a locale set still follows
    // the device's zone.
    const std::string& zone = m_timeZone ? m_timeZone->name() : device.timeZone;
    const std::string& locale = m_locale ? m_locale->localeIdentifier() : device.locale;
    return platform::DateFormatCache::forThisThread().format(m_format, locale, zone, secondsSince1970);
}

rt::Ref<NSString> NSDateFormatter::stringFromDate(NSDate* date) const
{
    if (!date)
        return nullptr;
    return NSString::make(format(date->timeIntervalSince1970()));
}

Class NSDateFormatter::class_()
{
    return rt::ClassBuilder::subclass<NSDateFormatter, NSObject>("NSDateFormatter", [](rt::ClassBuilder& b) {
        // The C++ getter answers a std::string, so it is boxed here; the other members deal in
        // objects and bind directly.
        b.method("dateFormat", +[](id self, SEL) -> Id { return NSString::make(static_cast<NSDateFormatter*>(self)->dateFormat()); });
        b.member<&NSDateFormatter::setDateFormat>("setDateFormat:");
        b.member<&NSDateFormatter::timeZone>("timeZone");
        b.member<&NSDateFormatter::setTimeZone>("setTimeZone:");
        b.member<&NSDateFormatter::locale>("locale");
        b.member<&NSDateFormatter::setLocale>("setLocale:");
        b.member<&NSDateFormatter::stringFromDate>("stringFromDate:");
    });
}
