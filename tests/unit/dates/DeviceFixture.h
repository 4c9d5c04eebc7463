#pragma once
// A device of the test's own (temporary folder, virtual clock) whose date, zone and locale
// each test sets, and the steps the clock face takes to write the time: a new formatter, the
// pattern, the system zone, the current date, all through the run-time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <foundation/Device.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateFormatter.h>
#include <foundation/NSString.h>
#include <foundation/NSTimeZone.h>
#include <runtime/MessageSend.h>

// Seconds since 1970 of a UTC date and time.
inline double utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0)
{
    using namespace std::chrono;
    auto midnight = sys_days(year(y) / month(mo) / day(d));
    return static_cast<double>(duration_cast<seconds>(midnight + hours(h) + minutes(mi) - sys_seconds()).count());
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/duskwell-dates-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        m_root = dir;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
    }
    void TearDown() override
    {
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static platform::Device& device() { return platform::Device::current(); }
    static void setDevice(double date, const char* zone, const char* locale)
    {
        device().startDate = date;
        device().timeZone = zone;
        device().locale = locale;
    }

    // [NSDateFormatter new], setDateFormat:, setTimeZone:[NSTimeZone systemTimeZone],
    // stringFromDate:[NSDate date].
    static std::string clockText(const char* pattern)
    {
        Id fmt = rt::send<Id>(rt::send<Id>(NSDateFormatter::class_(), DW_SEL("alloc")), DW_SEL("init"));
        rt::send<void>(fmt, DW_SEL("setDateFormat:"), NSString::make(pattern));
        rt::send<void>(fmt, DW_SEL("setTimeZone:"), rt::send<Id>(NSTimeZone::class_(), DW_SEL("systemTimeZone")));
        auto text = rt::sendAs<NSString>(fmt, DW_SEL("stringFromDate:"), rt::send<Id>(NSDate::class_(), DW_SEL("date")));
        EXPECT_TRUE(text) << pattern;
        return textOf(text.get());
    }

private:
    std::filesystem::path m_root;
};
