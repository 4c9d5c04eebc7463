#pragma once
// DateFormatCache: ICU date formatters kept for reuse, keyed by everything that decides their
// text: the pattern, the locale's identifier and the zone's name. A formatter found here gives
// exactly the text that a formatter made afresh for the same three values gives, so callers
// that make a new date formatter on every call pay for building an ICU formatter only once
// per distinct key. A change of the device's zone or locale is a new key, never a stale hit.
//
// ICU formatters keep working state while they format, so each thread has a cache of its own
// (thread_local) and none is ever shared; no locks are needed. The cache holds at most
// `capacity` formatters and drops the least recently used one to make room.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DateFormatCache {
public:
    static constexpr size_t capacity = 16;

    DateFormatCache();
    ~DateFormatCache();
    DateFormatCache(const DateFormatCache&) = delete;
    DateFormatCache& operator=(const DateFormatCache&) = delete;

    // The calling thread's cache.
    static DateFormatCache& forThisThread();

    // `secondsSince1970` as the key's formatter writes it: the locale's default calendar, the
    // zone's rules. A pattern ICU refuses gives "".
    std::string format(std::string_view pattern, std::string_view locale, std::string_view timeZone, double secondsSince1970);
    // The same text from an ICU formatter built for this call alone.
    static std::string formatUncached(std::string_view pattern, std::string_view locale, std::string_view timeZone, double secondsSince1970);

    size_t size() const { return m_entries.size(); }
    // ICU formatters this cache has built: a hit builds none.
    uint64_t builds() const { return m_builds; }
    void clear();

private:
    struct Entry;
    Entry& find(std::string_view pattern, std::string_view locale, std::string_view timeZone);

    std::vector<std::unique_ptr<Entry>> m_entries;
    uint64_t m_tick = 0;
    uint64_t m_builds = 0;
};

} // namespace platform
