#pragma once
// The notification feed: every request entering the host's list may be presented on the
// nightstand first (when notifications are on and the phone is locked or the nightstand
// shows), and every entry and exit refreshes the indicator; the host's own work always runs
// afterwards, unchanged.
#include <runtime/Runtime.h>

namespace duskwell {

extern void (*g_insertNotificationRequest)(id, SEL, id);
extern void (*g_removeNotificationRequest)(id, SEL, id);

void insertNotificationRequest(id self, SEL sel, id request);
void removeNotificationRequest(id self, SEL sel, id request);

} // namespace duskwell
