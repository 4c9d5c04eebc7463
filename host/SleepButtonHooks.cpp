/*
 * Routes host events by asking the shared nightstand controller whether it is asleep and then
 * waking it, putting it to sleep, or passing the event to the saved implementation. Sleep requests
 * also depend on the battery state and, when the range is enabled, on the current hour.
 */
#include "SleepButtonHooks.h"

#include <foundation/NSCalendar.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateComponents.h>
#include <runtime/MessageSend.h>
#include <uikit/UIDevice.h>


#include "DuskwellSettings.h"

namespace duskwell {

namespace {

Id controller() { return rt::send<Id>(objc_getClass("DuskwellSystemController"), DW_SEL("sharedInstance")); }
bool nightstandAsleep() { return rt::send<bool>(controller().get(), DW_SEL("isAsleep")); }
void wakeNightstand() { rt::send<void>(controller().get(), DW_SEL("awakeDisplay")); }

int32_t currentHour()
{
    Id calendar = rt::send<Id>(objc_getClass("NSCalendar"), DW_SEL("currentCalendar"));
    Id now = rt::send<Id>(objc_getClass("NSDate"), DW_SEL("date"));
    Id components = rt::send<Id>(calendar.get(), DW_SEL("components:fromDate:"), 96ul, now.get());
    return static_cast<int32_t>(rt::send<long>(components.get(), DW_SEL("hour")));
}

} // namespace

// Both bounds are exclusive. From 22 to 6, hours 23 and 5 are open while 22, 6 and 14 are closed;
// from 8 to 10 only 9 is open, and from 8 to 9 none is.
bool hourRangeIsOpen(int32_t hour, int32_t start, int32_t end)
{
    if (start < end)
        return hour > start && hour < end;
    if (start > end)
        return hour > start || hour < end;
    return false;
}

void (*g_alertViewWillAppear)(id, SEL, bool) = nullptr;
Id (*g_alertInitWithScreen)(id, SEL, id) = nullptr;
void (*g_sleepForSource)(id, SEL, long, Block*) = nullptr;
void (*g_lockButtonSinglePress)(id, SEL) = nullptr;
void (*g_homeButtonSinglePressUp)(id, SEL) = nullptr;
void (*g_setListHasContent)(id, SEL, bool) = nullptr;

void alertViewWillAppear(id self, SEL sel, bool animated)
{
    g_alertViewWillAppear(self, sel, animated);
    wakeNightstand();
}

Id alertInitWithScreen(id self, SEL sel, id screen)
{
    // Here the wake comes before the host's initialiser, whereas alertViewWillAppear wakes after
    // the host's work.
    wakeNightstand();
    return g_alertInitWithScreen(self, sel, screen);
}

void sleepForSource(id self, SEL sel, long source, Block* completion)
{
    // With the nightstand already asleep the request ends here and the host never sees it.
    if (nightstandAsleep())
        return;
    long state = UIDevice::currentDevice()->batteryState();
    // Charging and full both count as being on power; in any other state the host sleeps the
    // display itself.
    if (state != UIDeviceBatteryStateCharging && state != UIDeviceBatteryStateFull) {
        g_sleepForSource(self, sel, source, completion);
        return;
    }
    const auto& settings = duskwellSettings;
    // The clock is read only when the range is enabled; otherwise every hour qualifies.
    if (settings.enableRange && !hourRangeIsOpen(currentHour(), settings.startHour, settings.endHour)) {
        g_sleepForSource(self, sel, source, completion);
        return;
    }
    rt::send<void>(controller().get(), DW_SEL("sleepDisplay"));
}

void lockButtonSinglePress(id self, SEL sel)
{
    // A lock press always goes on to the host, while a home press that wakes the nightstand is
    // used up by the wake.
    if (nightstandAsleep())
        wakeNightstand();
    g_lockButtonSinglePress(self, sel);
}

void homeButtonSinglePressUp(id self, SEL sel)
{
    if (nightstandAsleep()) {
        wakeNightstand();
        return;
    }
    g_homeButtonSinglePressUp(self, sel);
}

void setListHasContent(id self, SEL sel, bool hasContent)
{
    // The change is dropped, not kept for later, so the host's list does not learn of it on
    // waking.
    if (nightstandAsleep())
        return;
    g_setListHasContent(self, sel, hasContent);
}

} // namespace duskwell
