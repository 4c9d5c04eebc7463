/*
 * Checks the per-thread cache behind date formatters: its text must match an uncached format, its
 * entries must be reused, its size must stay bounded, and threads must not share it. Most tests
 * reach it indirectly through clockText() and then look at its counters.
 */
#include "DeviceFixture.h"

#include <thread>

#include <foundation/DateFormatCache.h>

namespace {

using platform::DateFormatCache;

class FormatCache : public DeviceTest {
protected:
    // The cache belongs to the thread, so it outlives a single test. Without clearing it, sizes
    // and build counts would depend on which tests ran before.
    void SetUp() override
    {
        DeviceTest::SetUp();
        cache().clear();
    }
    static DateFormatCache& cache() { return DateFormatCache::forThisThread(); }
    // What a formatter made afresh for the device's current settings writes.
    static std::string freshText(const char* pattern)
    {
        return DateFormatCache::formatUncached(pattern, device().locale, device().timeZone, device().currentDate());
    }
};

// The device's zone and locale change between clock refreshes; each refresh makes new
// formatters, which must never be handed a formatter built for the settings before.
TEST_F(FormatCache, GivesTheFreshTextRightAfterTheDevicesZoneOrLocaleChanges)
{
    struct Step {
        const char* zone;
        const char* locale;
        const char* time;
        const char* date;
    };
    // One instant throughout: 23:30 UTC on Monday is 0:30 on Tuesday in Berlin and 18:30 on Monday
    // in New York. The zone and the locale first change one at a time, and the last step returns
    // to the first settings, whose entries may still be cached.
    const Step steps[] = {
        {"UTC", "en_US", "23:30", "Monday 04"},
        {"Europe/Berlin", "en_US", "0:30", "Tuesday 05"},
        {"Europe/Berlin", "de_DE", "0:30", "Dienstag 05"},
        {"America/New_York", "de_DE", "18:30", "Montag 04"},
        {"UTC", "en_US", "23:30", "Monday 04"},
    };
    setDevice(utc(2027, 1, 4, 23, 30), "UTC", "en_US");
    for (const Step& s : steps) {
        device().timeZone = s.zone;
        device().locale = s.locale;
        SCOPED_TRACE(std::string(s.zone) + " " + s.locale);
        EXPECT_EQ(clockText("H:mm"), s.time);
        EXPECT_EQ(clockText("EEEE dd"), s.date);
        for (const char* pattern : {"H:mm", "h:mm", "EEEE dd"})
            EXPECT_EQ(clockText(pattern), freshText(pattern)) << pattern;
    }
}

TEST_F(FormatCache, NewFormattersReuseOneIcuFormatterPerKey)
{
    setDevice(utc(2026, 12, 18, 21, 5), "UTC", "en_US");
    clockText("h:mm");
    // Taken after the first call has filled the entry, so the expectations below count only later
    // builds: none for the repeats, one for the new zone.
    uint64_t built = cache().builds();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clockText("h:mm"), "9:05");
    EXPECT_EQ(cache().builds(), built);

    device().timeZone = "Europe/Berlin";
    EXPECT_EQ(clockText("h:mm"), "10:05");
    EXPECT_EQ(cache().builds(), built + 1);
}

TEST_F(FormatCache, StaysBoundedAndRebuildsWhatItDropped)
{
    setDevice(utc(2026, 12, 18, 21, 5), "UTC", "en_US");
    // The quoted number is literal text, so each pattern is a key of its own and its output shows
    // which entry answered.
    auto pattern = [](size_t i) { return "'#" + std::to_string(i) + "' H:mm"; };
    const size_t n = DateFormatCache::capacity + 4;
    // Four patterns more than fit means at least four have been dropped when the second round asks
    // for them again.
    for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(cache().format(pattern(i), "en_US", "UTC", device().currentDate()), "#" + std::to_string(i) + " 21:05");
    EXPECT_EQ(cache().size(), DateFormatCache::capacity);
}

TEST_F(FormatCache, EachThreadHasItsOwn)
{
    setDevice(utc(2026, 12, 18, 21, 5), "UTC", "en_US");
    EXPECT_EQ(clockText("H:mm"), "21:05");
    ASSERT_GT(cache().size(), 0u);

    // Starts at 1 so that the expected 0 can only come from the thread itself.
    size_t otherSizeBefore = 1;
    std::string otherText;
    std::thread other([&] {
        otherSizeBefore = cache().size();
        otherText = cache().format("H:mm", "en_US", "UTC", utc(2026, 12, 18, 21, 5));
    });
    // Joining first makes the thread's results safe to read here.
    other.join();
    EXPECT_EQ(otherSizeBefore, 0u);
    EXPECT_EQ(otherText, "21:05");
}

} // namespace
