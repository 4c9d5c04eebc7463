#pragma once
// NSCalendar: a calendar system with a locale and a time zone, splitting instants into
// calendar fields. The current calendar is the current locale's default calendar (Gregorian
// for en_US and de_DE, Buddhist for th_TH) in the system time zone, both read from the device
// when it is asked for; a later change of the device's settings does not reach a calendar
// already made.
#include <string>

#include <runtime/ClassBuilder.h>

#include "NSDate.h"
#include "NSDateComponents.h"
#include "NSTimeZone.h"

// NSCalendarUnit bits for components:fromDate:.
inline constexpr unsigned long NSCalendarUnitEra = 1ul << 1;
inline constexpr unsigned long NSCalendarUnitYear = 1ul << 2;
inline constexpr unsigned long NSCalendarUnitMonth = 1ul << 3;
inline constexpr unsigned long NSCalendarUnitDay = 1ul << 4;
inline constexpr unsigned long NSCalendarUnitHour = 1ul << 5;
inline constexpr unsigned long NSCalendarUnitMinute = 1ul << 6;
inline constexpr unsigned long NSCalendarUnitSecond = 1ul << 7;
inline constexpr unsigned long NSCalendarUnitWeekday = 1ul << 9;

class NSCalendar final : public NSObject {
protected:
    friend struct rt::Factory;
    NSCalendar() = default;
    NSCalendar(std::string locale, rt::Ref<NSTimeZone> zone) : m_locale(std::move(locale)), m_timeZone(std::move(zone)) {}

public:
    static Class class_();

    static rt::Ref<NSCalendar> currentCalendar();

    // "gregorian", "buddhist", ...: the calendar system the locale's default calendar uses.
    std::string calendarIdentifier() const;
    NSTimeZone* timeZone() const { return m_timeZone.get(); }
    void setTimeZone(NSTimeZone* zone) { m_timeZone = zone ? rt::Ref<NSTimeZone>(zone) : NSTimeZone::systemTimeZone(); }

    // The fields named by `units` of `date` in this calendar's zone; nil for a nil date.
    rt::Ref<NSDateComponents> components(unsigned long units, NSDate* date) const;

private:
    std::string m_locale;
    rt::Ref<NSTimeZone> m_timeZone = NSTimeZone::systemTimeZone();
};
