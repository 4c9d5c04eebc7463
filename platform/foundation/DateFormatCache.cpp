/*
 * Writes instants as text through ICU formatters that are kept for reuse. format() asks find() for
 * the entry of its pattern, locale and zone, and find() builds one on a miss, evicting another
 * when the cache is full. formatUncached() uses the same build() but keeps nothing.
 */
#include "DateFormatCache.h"

#include <algorithm>

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>

#include "IcuNames.h"

namespace platform {

namespace {

// What the platform's formatter does with a Unicode pattern: the locale's default calendar
// (Gregorian for most, Buddhist for th_TH, ...), the given zone. Null when ICU refuses.
std::unique_ptr<icu::SimpleDateFormat> build(std::string_view pattern, std::string_view locale, std::string_view timeZone)
{
    UErrorCode status = U_ZERO_ERROR;
    // The length is passed because a string_view need not end in a zero byte.
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    auto fmt = std::make_unique<icu::SimpleDateFormat>(text, icuLocale(locale), status);
    if (U_FAILURE(status))
        return nullptr;
    // ICU takes ownership of the zone, hence release().
    fmt->adoptTimeZone(icuTimeZone(timeZone).release());
    return fmt;
}

std::string utf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// ICU counts in milliseconds: 1.5 seconds becomes 1500.
UDate millis(double secondsSince1970) { return secondsSince1970 * 1000.0; }

} // namespace

// A refused pattern is cached as well, with a null formatter, so repeating it costs no new build
// while the entry stays.
struct DateFormatCache::Entry {
    std::string pattern, locale, timeZone;
    std::unique_ptr<icu::SimpleDateFormat> formatter;
    // A calendar of the formatter's own kind and zone, reused for every instant: ICU's
    // format(UDate) would clone the formatter's calendar on each call instead.
    std::unique_ptr<icu::Calendar> calendar;
    uint64_t lastUse = 0;

    bool is(std::string_view p, std::string_view l, std::string_view z) const { return pattern == p && locale == l && timeZone == z; }
};

DateFormatCache::DateFormatCache() = default;
DateFormatCache::~DateFormatCache() = default;

void DateFormatCache::clear() { m_entries.clear(); }

DateFormatCache& DateFormatCache::forThisThread()
{
    thread_local DateFormatCache cache;
    return cache;
}

// The reference holds until a later find() evicts the entry or clear() runs, so use it before
// either.
DateFormatCache::Entry& DateFormatCache::find(std::string_view pattern, std::string_view locale, std::string_view timeZone)
{
    // A use counter serves as the clock for eviction: a higher lastUse means used more recently.
    ++m_tick;
    for (auto& e : m_entries)
        if (e->is(pattern, locale, timeZone)) {
            e->lastUse = m_tick;
            return *e;
        }

    auto e = std::make_unique<Entry>();
    e->pattern = pattern;
    e->locale = locale;
    e->timeZone = timeZone;
    e->formatter = build(pattern, locale, timeZone);
    if (e->formatter)
        e->calendar.reset(e->formatter->getCalendar()->clone());
    e->lastUse = m_tick;
    ++m_builds;

    if (m_entries.size() < capacity) {
        m_entries.push_back(std::move(e));
        return *m_entries.back();
    }
    // With 16 entries last used at ticks 1 to 16, a new key at tick 17 replaces the one marked 1.
    auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    *oldest = std::move(e);
    return **oldest;
}

std::string DateFormatCache::format(std::string_view pattern, std::string_view locale, std::string_view timeZone, double secondsSince1970)
{
    Entry& e = find(pattern, locale, timeZone);
    if (!e.formatter || !e.calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // The shared calendar still holds the previous call's instant, so it must be set before
    // formatting.
    e.calendar->setTime(millis(secondsSince1970), status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    icu::FieldPosition pos;
    e.formatter->format(*e.calendar, out, pos);
    return utf8(out);
}

std::string DateFormatCache::formatUncached(std::string_view pattern, std::string_view locale, std::string_view timeZone, double secondsSince1970)
{
    auto fmt = build(pattern, locale, timeZone);
    if (!fmt)
        return {};
    icu::UnicodeString out;
    fmt->format(millis(secondsSince1970), out);
    return utf8(out);
}

} // namespace platform
