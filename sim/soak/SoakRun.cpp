/*
 * Plays one seeded run on a virtual clock; a broken invariant or an error ends it through report()
 * with status 1. run() prepares the device, boots the host, then loops: draw a gap, let
 * playUntil() live through it, perform the event, check. step() is where the invariants are
 * checked, and it measures quiet time from m_lastEvent, so that field has to be set before an
 * event's own step is taken. The device and the host are reached through static current() calls
 * instead of being passed along, so the order in which they are made and ended matters.
 */
#include "SoakRun.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>

#include <contract/DuskwellContract.h>
#include <foundation/Device.h>
#include <foundation/NSCalendar.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateComponents.h>
#include <foundation/Process.h>
#include <foundation/PropertyListFile.h>
#include <foundation/RunLoop.h>
#include <layout/DuskwellLayout.h>
#include <run/PreferenceValues.h>
#include <springboard/Host.h>

#include "NightstandProbe.h"
#include "SoakInvariants.h"

namespace soak {

namespace {

constexpr double kDay = 86400;
// 2026-12-18 18:00 in Berlin: a soak starts on an evening.
constexpr double kStartDate = 1797613200;
constexpr std::size_t kRecentSteps = 12;

double now() { return platform::RunLoop::main().now(); }

std::string seconds(double t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", t);
    return text;
}

} // namespace

// m_options is declared before m_events, so it is filled by the time the seed is read from it; the
// parameter itself has been moved from by then. The driver is handed runUntil(), so an event that
// takes time moves the clock through the host as well.
SoakRun::SoakRun(SoakOptions options, std::ostream& out)
    : m_options(std::move(options)), m_out(out), m_events(m_options.seed, platform::ScreenModel{}.width, platform::ScreenModel{}.height),
      m_driver([this](double t) { runUntil(t); })
{
}

SoakRun::~SoakRun()
{
    // The host is ended while its device is still current. This body runs before the members are
    // destroyed, so m_folder still exists while both go.
    springboard::Host::end();
    platform::Device::setCurrent(nullptr);
}

platform::Status SoakRun::prepareDevice()
{
    auto folder = platform::TemporaryFolder::make("dw-soak");
    if (!folder)
        return platform::fail("cannot make a device folder in " + platform::TemporaryFolder::base().string(), folder.error().code);
    // Held in a member because the device made on its path has to find the folder there for the
    // whole run, not just during this function.
    m_folder = std::move(*folder);
    platform::Device::setCurrent(std::make_unique<platform::Device>(m_folder.path(), std::make_unique<platform::VirtualClock>()));
    auto& device = platform::Device::current();
    device.timeZone = "Europe/Berlin";
    device.startDate = kStartDate;
    device.batteryState = 1;
    device.batteryLevel = 0.6f;
    const sim::DuskwellLayout layout(device);
    DW_TRY(layout.installExtension(m_options.extensionLibrary));
    DW_TRY(layout.installBoltImages(m_options.assetsFolder));
    const auto prefs = m_events.initialPreferences();
    // When the seed draws no preferences, no file is written, and that counts as success.
    if (prefs.empty())
        return {};
    platform::PropertyList::Dictionary dictionary(prefs.begin(), prefs.end());
    // The dictionary is moved into the write, so this callable is good for one call only.
    return sim::writePreferenceFile(
        [&] { return platform::PropertyListFile::write(duskwell::kPreferenceFilePath, platform::PropertyList(std::move(dictionary))); });
}

platform::Status SoakRun::boot()
{
    springboard::BootOptions options;
    options.imageName = "SpringBoard";
    auto& host = springboard::Host::boot(options);
    if (!host.state().loadErrors.empty())
        return platform::fail("the extension did not load: " + host.state().loadErrors.front(), ENOEXEC);
    return {};
}

void SoakRun::runUntil(double time)
{
    if (auto* host = springboard::Host::current())
        host->runUntil(time);
}

int SoakRun::localHour() const
{
    // Date and calendar are made anew at each call, so the hour follows the device's clock and
    // zone of that moment. At the start, 1797613200 is 17:00 UTC, which Berlin's winter offset
    // turns into 18.
    auto date = NSDate::dateWithTimeIntervalSince1970(platform::Device::current().currentDate());
    return static_cast<int>(NSCalendar::currentCalendar()->components(NSCalendarUnitHour, date.get())->hour());
}

bool SoakRun::step(const std::string& what)
{
    ++m_steps;
    const std::string line = "step " + std::to_string(m_steps) + " at " + seconds(now()) + " s: " + what;
    if (m_options.trace) {
        auto* host = springboard::Host::current();
        m_out << line << "\n        display " << (host && host->state().displayOn ? "on" : "off") << ", "
              << (host ? host->state().screen : "no host") << "; " << NightstandProbe::read().summary() << "\n";
    }
    // Recorded before the check, so the list in a report ends with the step that broke. A
    // thirteenth line pushes out the oldest.
    m_recent.push_back(line);
    if (m_recent.size() > kRecentSteps)
        m_recent.pop_front();
    if (auto broken = m_invariants.check(now() - m_lastEvent)) {
        report(what, *broken);
        return false;
    }
    return true;
}

void SoakRun::report(const std::string& what, const std::string& broken)
{
    // Days count from 1 and from the soak's start, not from midnight: a break at 90000 s gives
    // floor(1.04) + 1 = day 2. A replay of 2 days runs to 172800 s and so gets past that moment.
    // The generator is never given the length of the run, so changing it leaves the seed's stream
    // alone.
    const int day = static_cast<int>(std::floor(now() / kDay)) + 1;
    m_out << "dw_soak: seed " << m_options.seed << ", day " << day << ", step " << m_steps << " (" << what << ", at "
          << seconds(now()) << " s, " << localHour() << " h local): " << broken << "\n";
    m_out << "dw_soak: the last steps:\n";
    for (const auto& line : m_recent)
        m_out << "    " << line << "\n";
    m_out << "dw_soak: replay with: dw_soak --seed " << m_options.seed << " --days " << day << " --trace\n";
}

// Between the last event and the next one: a look inside the animations the last event
// began, the idle timer's sleep request, and a look once the phone has been quiet long enough
// to be dark.
bool SoakRun::playUntil(double next)
{
    if (m_eventCount > 0) {
        // With less than 0.4 s until the next event the look falls halfway: a gap of 0.1 s puts it
        // at 0.05 s, still before that event.
        runUntil(m_lastEvent + std::min(0.2, (next - m_lastEvent) / 2));
        if (!step("a moment later"))
            return false;
    }
    // With a gap of 100 s the stops are 0.2, 30, 42 and 100 s after the last event; with a gap of
    // 20 s both the idle request and the quiet look are skipped. The comparison is strict, so an
    // event due at exactly 30 s takes the place of the request.
    if (const double idle = m_lastEvent + kAutoLockSeconds; !m_idleTimerDone && idle < next) {
        runUntil(idle);
        // Marked done even if the display is already dark and nothing is asked. The request does
        // not move m_lastEvent, so the quiet look at 42 s comes 12 s after it.
        m_idleTimerDone = true;
        auto* host = springboard::Host::current();
        if (host && host->state().displayOn) {
            host->requestSleep(1); // the idle timer's source
            if (!step("idle timer"))
                return false;
        }
    }
    if (const double quiet = m_lastEvent + kQuietSeconds; !m_quietLookDone && quiet < next) {
        runUntil(quiet);
        m_quietLookDone = true;
        if (!step("quiet"))
            return false;
    }
    runUntil(next);
    return true;
}

bool SoakRun::endAndCountObjects()
{
    springboard::Host::end();
    platform::Process::endCurrent();
    const std::size_t live = NSObject::liveObjects();
    m_objectsAfter = live;
    // Only growth is a failure, and the comparison also keeps the unsigned subtraction below from
    // wrapping. The count is taken after both endings, since objects either one still held would
    // look like leftovers.
    if (live > m_objectsBefore) {
        report("end", std::to_string(live - m_objectsBefore) + " run-time objects outlived the host and its process");
        return false;
    }
    return true;
}

int SoakRun::run()
{
    m_objectsBefore = NSObject::liveObjects();
    std::string what = "boot";
    // Failures on outside input (the device folder, the files laid into it, the preference
    // file) come back as errors; an exception is a broken invariant in the host or extension.
    // Both are reported as they always were.
    auto failed = [&](const std::string& message) {
        // The label is captured by reference, so the report names the stage reached when the
        // failure came, not the "boot" it held when this lambda was made.
        report(what, "exception: " + message);
        return 1;
    };
    try {
        if (auto ready = prepareDevice(); !ready)
            return failed(ready.error().message);
        if (auto booted = boot(); !booted)
            return failed(booted.error().message);
        runUntil(0);
        if (!step(what))
            return 1;
        const double end = m_options.days * kDay;
        for (;;) {
            // The clock still stands where the last event left it, so the gap counts from the end
            // of that event. An event due exactly at the end is still played.
            const double next = now() + m_events.gap(localHour());
            if (next > end)
                break;
            what = "the steps after the last event";
            if (!playUntil(next))
                return 1;
            // The hour is asked for again because playUntil() may have carried the clock into
            // another one.
            const SoakEvent event = m_events.next(localHour());
            what = event.describe();
            if (auto done = m_driver.perform(event); !done)
                return failed(done.error().message);
            ++m_eventCount;
            // Read after perform(), which may itself have advanced the clock. The step below then
            // sees a quiet time of 0, and the cleared flags let the idle request and the quiet
            // look happen once more.
            m_lastEvent = now();
            m_idleTimerDone = m_quietLookDone = false;
            if (!step(what))
                return 1;
        }
        runUntil(end);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    if (!endAndCountObjects())
        return 1;
    const auto& seen = m_invariants.coverage();
    m_out << "dw_soak: seed " << m_options.seed << ", " << m_options.days << " days: " << m_eventCount << " events, " << m_steps
          << " steps, every invariant held\n"
          << "dw_soak: seen at the checks: nightstand asleep " << seen.asleep << ", fade timer pending " << seen.fadePending
          << ", quick look up " << seen.presenting << ", quick reply " << seen.quickReply << "; idle on power with the nightstand on "
          << seen.idleLooks << " (dark " << seen.darkWhenIdle << "); run-time objects alive " << m_objectsBefore << " before the boot, "
          << m_objectsAfter << " after the end\n";
    return 0;
}

} // namespace soak
