#pragma once
// The status-bar window's replacements: its first layout pass creates the window's nightstand
// controller and puts the controller's layer on top; every pass, and every request of the host
// for another level, pins the window at level 9999. The window owns its controller through the
// added alwaysOnDisplay property.
#include <contract/DuskwellContract.h>
#include <runtime/Runtime.h>

namespace duskwell {

extern void (*g_statusBarLayoutSubviews)(id, SEL);
extern void (*g_statusBarSetWindowLevel)(id, SEL, double);

void statusBarLayoutSubviews(id self, SEL sel);
void statusBarSetWindowLevel(id self, SEL sel, double level);

// The added property, held with the retain non-atomic association policy.
Id alwaysOnDisplay(id self, SEL);
void setAlwaysOnDisplay(id self, SEL, id controller);
void addAlwaysOnDisplayProperty(Class statusBarWindow);

} // namespace duskwell
