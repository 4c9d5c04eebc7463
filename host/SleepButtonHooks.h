#pragma once
// The replacements through which the host's own events reach the nightstand: the request to
// put the display to sleep (the nightstand instead, while the phone is on power and inside
// the hour range), the lock and home buttons and host alerts (which wake it), and the lock
// screen's list (held still while the nightstand shows).
//
// The hour range: with start < end the window is open for start < hour < end; a start after
// the end wraps past midnight (open for hour > start or hour < end); equal bounds open no
// hour. Outside the window the request goes to the host, so the display sleeps as usual
// instead of staying lit all night.
#include <cstdint>

#include <runtime/Block.h>

namespace duskwell {

bool hourRangeIsOpen(int32_t hour, int32_t startHour, int32_t endHour);

extern void (*g_alertViewWillAppear)(id, SEL, bool);
extern Id (*g_alertInitWithScreen)(id, SEL, id);
extern void (*g_sleepForSource)(id, SEL, long, Block*);
extern void (*g_lockButtonSinglePress)(id, SEL);
extern void (*g_homeButtonSinglePressUp)(id, SEL);
extern void (*g_setListHasContent)(id, SEL, bool);

void alertViewWillAppear(id self, SEL sel, bool animated);
Id alertInitWithScreen(id self, SEL sel, id screen);
void sleepForSource(id self, SEL sel, long source, Block* completion);
void lockButtonSinglePress(id self, SEL sel);
void homeButtonSinglePressUp(id self, SEL sel);
void setListHasContent(id self, SEL sel, bool hasContent);

} // namespace duskwell
