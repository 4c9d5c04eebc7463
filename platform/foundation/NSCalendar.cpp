/*
 * Splits instants into calendar fields through ICU. calendarIdentifier and components both build a
 * fresh ICU calendar from the stored locale and zone, so a new zone counts from the next call and
 * no ICU state outlives a call.
 */
#include "NSCalendar.h"

#include <unicode/calendar.h>

#include "Device.h"
#include "IcuNames.h"
#include "NSString.h"

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& locale, const NSTimeZone* zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto tz = platform::icuTimeZone(zone ? zone->name() : "GMT");
    // createInstance adopts the zone, hence release(): a unique_ptr still holding it would delete
    // it a second time.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(tz.release(), platform::icuLocale(locale), status));
    if (U_FAILURE(status))
        return nullptr;
    return cal;
}

} // namespace

rt::Ref<NSCalendar> NSCalendar::currentCalendar()
{
    return rt::make<NSCalendar>(platform::Device::current().locale, NSTimeZone::systemTimeZone());
}

std::string NSCalendar::calendarIdentifier() const
{
    auto cal = makeCalendar(m_locale, m_timeZone.get());
    return cal ? cal->getType() : "gregorian";
}

rt::Ref<NSDateComponents> NSCalendar::components(unsigned long units, NSDate* date) const
{
    if (!date)
        return nullptr;
    auto out = rt::make<NSDateComponents>();
    auto cal = makeCalendar(m_locale, m_timeZone.get());
    // Without an ICU calendar the caller gets an object whose fields are all undefined, which
    // stays distinct from the nil answered for a nil date.
    if (!cal)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds, so 1.5 seconds goes in as 1500.0.
    cal->setTime(date->timeIntervalSince1970() * 1000.0, status);
    // The status is shared by setTime and the reads below: after one failure, the remaining
    // requested fields become undefined too.
    auto field = [&](UCalendarDateFields f, long offset = 0) -> long {
        int32_t v = cal->get(f, status);
        return U_SUCCESS(status) ? v + offset : NSDateComponentUndefined;
    };
    if (units & NSCalendarUnitEra) out->setEra(field(UCAL_ERA));
    if (units & NSCalendarUnitYear) out->setYear(field(UCAL_YEAR));
    // ICU numbers months from 0, so January is 0 + 1 = 1; its weekdays already start at 1 for
    // Sunday.
    if (units & NSCalendarUnitMonth) out->setMonth(field(UCAL_MONTH, 1));
    if (units & NSCalendarUnitDay) out->setDay(field(UCAL_DATE));
    if (units & NSCalendarUnitHour) out->setHour(field(UCAL_HOUR_OF_DAY));
    if (units & NSCalendarUnitMinute) out->setMinute(field(UCAL_MINUTE));
    if (units & NSCalendarUnitSecond) out->setSecond(field(UCAL_SECOND));
    if (units & NSCalendarUnitWeekday) out->setWeekday(field(UCAL_DAY_OF_WEEK));
    return out;
}

Class NSCalendar::class_()
{
    return rt::ClassBuilder::subclass<NSCalendar, NSObject>("NSCalendar", [](rt::ClassBuilder& b) {
        b.classMethod("currentCalendar", +[](id, SEL) -> Id { return NSCalendar::currentCalendar(); });
        b.method("calendarIdentifier", +[](id self, SEL) -> Id { return NSString::make(static_cast<NSCalendar*>(self)->calendarIdentifier()); });
        b.member<&NSCalendar::timeZone>("timeZone");
        b.member<&NSCalendar::setTimeZone>("setTimeZone:");
        b.member<&NSCalendar::components>("components:fromDate:");
    });
}
