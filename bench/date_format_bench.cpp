// The clock face's refresh: a new NSDateFormatter for every text, its pattern, the system zone,
// the current date. "Cached" takes the ICU formatter from the thread's DateFormatCache;
// "Fresh" does the same object work but builds and drops an ICU SimpleDateFormat per call.
// Each run first checks that both write the same text, and every iteration that it still does.
#include <benchmark/benchmark.h>

#include <string>

#include <foundation/DateFormatCache.h>
#include <foundation/Device.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateFormatter.h>
#include <foundation/NSString.h>
#include <foundation/NSTimeZone.h>
#include <runtime/MessageSend.h>

namespace {

void useDevice()
{
    auto& d = platform::Device::current();
    d.startDate = 1799105400; // Monday 4 January 2027, 23:30 UTC: Tuesday in Berlin
    d.timeZone = "Europe/Berlin";
    d.locale = "en_US";
}

rt::Ref<NSDateFormatter> newFormatter(const char* pattern)
{
    auto fmt = rt::sendAs<NSDateFormatter>(rt::send<Id>(NSDateFormatter::class_(), DW_SEL("alloc")), DW_SEL("init"));
    rt::send<void>(fmt, DW_SEL("setDateFormat:"), NSString::make(pattern));
    rt::send<void>(fmt, DW_SEL("setTimeZone:"), rt::send<Id>(NSTimeZone::class_(), DW_SEL("systemTimeZone")));
    return fmt;
}

Id now() { return rt::send<Id>(NSDate::class_(), DW_SEL("date")); }

rt::Ref<NSString> cachedText(const char* pattern)
{
    return rt::sendAs<NSString>(newFormatter(pattern), DW_SEL("stringFromDate:"), now());
}

rt::Ref<NSString> freshText(const char* pattern)
{
    auto fmt = newFormatter(pattern);
    auto date = rt::ref_cast<NSDate>(now());
    return NSString::make(platform::DateFormatCache::formatUncached(fmt->dateFormat(), fmt->locale()->localeIdentifier(), fmt->timeZone()->name(),
                                                                    date->timeIntervalSince1970()));
}

template <rt::Ref<NSString> (*Text)(const char*)>
void run(benchmark::State& state, const char* pattern)
{
    useDevice();
    const std::string expected = textOf(freshText(pattern).get());
    if (textOf(cachedText(pattern).get()) != expected || expected.empty()) {
        state.SkipWithError("cached and fresh formatters disagree");
        return;
    }
    for (auto _ : state) {
        auto text = Text(pattern);
        if (textOf(text.get()) != expected) {
            state.SkipWithError("text changed between calls");
            break;
        }
        benchmark::DoNotOptimize(text.get());
    }
    state.SetLabel(expected);
}

void BM_NewFormatterCached(benchmark::State& state, const char* pattern) { run<cachedText>(state, pattern); }
void BM_NewFormatterFreshIcu(benchmark::State& state, const char* pattern) { run<freshText>(state, pattern); }

BENCHMARK_CAPTURE(BM_NewFormatterCached, time_h_mm, "h:mm");
BENCHMARK_CAPTURE(BM_NewFormatterFreshIcu, time_h_mm, "h:mm");
BENCHMARK_CAPTURE(BM_NewFormatterCached, date_EEEE_dd, "EEEE dd");
BENCHMARK_CAPTURE(BM_NewFormatterFreshIcu, date_EEEE_dd, "EEEE dd");

} // namespace
