// The clock's refresh as the nightstand face runs it: the preference file read whole, the
// 24-hour option looked up, then a new date formatter for the time and another for the date,
// each given its pattern and the system zone. "Cached" is updateDateTime itself, whose
// formatters take their ICU formatter from the thread's cache; "FreshIcu" does the same work
// but builds and drops an icu::SimpleDateFormat for every text. Both must write the same texts:
// each run checks them first and at every iteration.
//
// The icon colour of a quick look: getAverageColor: on a 180 x 180 icon, sent by name.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchIcon.h"

#include <memory>
#include <string>

#include <unicode/smpdtfmt.h>

#include <foundation/Device.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateFormatter.h>
#include <foundation/NSTimeZone.h>
#include <foundation/PropertyListFile.h>
#include <host/PreferenceFile.h>
#include <host/PreferenceReader.h>
#include <runtime/MessageSend.h>
#include <uikit/UIImage.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>

namespace {

void useDevice()
{
    auto& d = platform::Device::current();
    d.startDate = 1799105400; // Monday 4 January 2027, 23:30 UTC: Tuesday 0:30 in Berlin
    d.timeZone = "Europe/Berlin";
    d.locale = "en_US";
    // A preference file as the settings pane leaves it, with every key set.
    platform::PropertyList::Dictionary prefs{
        {"enable", true},           {"enableNotifications", true}, {"enableButtons", false}, {"enableRange", true},
        {"startSlider", 22},        {"endSlider", 7},              {"chargingAnimation", true}, {"transition", false},
        {"brightness", 0.4},        {"nightstandColour", "#33CC66"}, {"animationColour", "#FFFFFF"},
        {"animateWhenLocked", true}, {"hours", true},
    };
    if (!platform::PropertyListFile::write(duskwell::kPreferenceFilePath, platform::PropertyList(prefs)))
        std::abort();
}

std::string freshText(const char* pattern)
{
    auto formatter = rt::create<NSDateFormatter>();
    auto date = NSDate::date();
    formatter->setDateFormat(NSString::make(pattern).get());
    formatter->setTimeZone(NSTimeZone::systemTimeZone().get());

    UErrorCode status = U_ZERO_ERROR;
    const std::string locale = formatter->locale()->localeIdentifier();
    icu::SimpleDateFormat icuFormatter(icu::UnicodeString::fromUTF8(formatter->dateFormat()), icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status))
        return {};
    icuFormatter.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(formatter->timeZone()->name())));
    icu::UnicodeString out;
    icuFormatter.format(date->timeIntervalSince1970() * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

// updateDateTime's steps, with a fresh ICU formatter for each text.
void freshUpdate(DuskwellTimeDisplayViewController* clock)
{
    const bool twentyFourHours = duskwell::preferenceBool(duskwell::readPreferenceFile(), "hours");
    clock->timeLabel()->setText(freshText(twentyFourHours ? "H:mm" : "h:mm"));
    clock->dateLabel()->setText(freshText("EEEE dd"));
}

void cachedUpdate(DuskwellTimeDisplayViewController* clock) { rt::send<void>(clock, DW_SEL("updateDateTime")); }

template <void (*Update)(DuskwellTimeDisplayViewController*)>
void run(benchmark::State& state)
{
    useDevice();
    auto reference = rt::create<DuskwellTimeDisplayViewController>();
    auto clock = rt::create<DuskwellTimeDisplayViewController>();
    cachedUpdate(reference.get());
    freshUpdate(clock.get());
    const std::string time = reference->timeLabel()->text(), date = reference->dateLabel()->text();
    if (time.empty() || date.empty() || clock->timeLabel()->text() != time || clock->dateLabel()->text() != date) {
        state.SkipWithError("the cached and the fresh formatters write different texts");
        return;
    }
    for (auto _ : state) {
        Update(clock.get());
        if (clock->timeLabel()->text() != time || clock->dateLabel()->text() != date) {
            state.SkipWithError("the texts changed between refreshes");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(time + " / " + date);
}

void BM_UpdateDateTimeCached(benchmark::State& state) { run<cachedUpdate>(state); }
void BM_UpdateDateTimeFreshIcu(benchmark::State& state) { run<freshUpdate>(state); }
BENCHMARK(BM_UpdateDateTimeCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateDateTimeFreshIcu)->Unit(benchmark::kMicrosecond);

void BM_GetAverageColor(benchmark::State& state)
{
    auto quick = rt::create<DuskwellNotificationViewController>();
    auto image = benchIcon(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Id colour = rt::send<Id>(quick.get(), DW_SEL("getAverageColor:"), image);
        benchmark::DoNotOptimize(colour.get());
    }
}
BENCHMARK(BM_GetAverageColor)->Arg(180)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
