#pragma once
// NSDateFormatter: writes dates with a Unicode date pattern ("H:mm", "h:mm", "EEEE dd") as the
// platform's formatter does: ICU's SimpleDateFormat with the formatter's locale and that
// locale's default calendar, in the formatter's time zone. A locale or zone that was not set
// is the device's current one at the moment of formatting. Formatters are cheap to make and
// to use once: the ICU formatter behind them comes from the thread's DateFormatCache, keyed
// on the actual pattern, locale and zone, so the text never differs from a fresh formatter's.
#include <string>

#include <runtime/ClassBuilder.h>

#include "NSDate.h"
#include "NSLocale.h"
#include "NSString.h"
#include "NSTimeZone.h"

class NSDateFormatter final : public NSObject {
protected:
    friend struct rt::Factory;
    NSDateFormatter() = default;

public:
    static Class class_();
    static rt::Ref<NSDateFormatter> make() { return rt::make<NSDateFormatter>(); }

    const std::string& dateFormat() const { return m_format; }
    void setDateFormat(NSString* format) { m_format = textOf(format); }

    // The zone and locale in effect: the ones set, else the device's current ones.
    rt::Ref<NSTimeZone> timeZone() const;
    void setTimeZone(NSTimeZone* zone) { m_timeZone = zone; }
    rt::Ref<NSLocale> locale() const;
    void setLocale(NSLocale* locale) { m_locale = locale; }

    // Nil for a nil date; "" for a pattern ICU refuses.
    rt::Ref<NSString> stringFromDate(NSDate* date) const;
    std::string format(double secondsSince1970) const;

private:
    std::string m_format;
    rt::Ref<NSTimeZone> m_timeZone; // null: the system zone when formatting
    rt::Ref<NSLocale> m_locale;     // null: the current locale when formatting
};
