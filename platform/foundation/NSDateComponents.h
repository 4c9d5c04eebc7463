#pragma once
// NSDateComponents: the calendar fields of a date that a calendar was asked for. A field that
// was not asked for holds NSDateComponentUndefined, never a guess. Weekdays count from 1
// (Sunday) and months from 1 (January), as the platform's do.
#include <climits>

#include <runtime/ClassBuilder.h>

inline constexpr long NSDateComponentUndefined = LONG_MAX;

class NSDateComponents final : public NSObject {
protected:
    friend struct rt::Factory;
    NSDateComponents() = default;

public:
    static Class class_();

    long era() const { return m_era; }
    long year() const { return m_year; }
    long month() const { return m_month; }
    long day() const { return m_day; }
    long hour() const { return m_hour; }
    long minute() const { return m_minute; }
    long second() const { return m_second; }
    long weekday() const { return m_weekday; }

    void setEra(long v) { m_era = v; }
    void setYear(long v) { m_year = v; }
    void setMonth(long v) { m_month = v; }
    void setDay(long v) { m_day = v; }
    void setHour(long v) { m_hour = v; }
    void setMinute(long v) { m_minute = v; }
    void setSecond(long v) { m_second = v; }
    void setWeekday(long v) { m_weekday = v; }

private:
    long m_era = NSDateComponentUndefined;
    long m_year = NSDateComponentUndefined;
    long m_month = NSDateComponentUndefined;
    long m_day = NSDateComponentUndefined;
    long m_hour = NSDateComponentUndefined;
    long m_minute = NSDateComponentUndefined;
    long m_second = NSDateComponentUndefined;
    long m_weekday = NSDateComponentUndefined;
};
