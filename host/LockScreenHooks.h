#pragma once
// Replacements installed in every process that loads the library, whatever the gate says:
// the orientation lock reads as off and its override is always enabled, the host's own
// lock-screen charging view never comes up (the nightstand's animation takes its place), and
// keypad buttons are restyled as faint rounded squares when "enableButtons" is on.
#include <runtime/Runtime.h>

namespace duskwell {

inline constexpr double kKeypadCornerRadius = 7.8;
inline constexpr double kKeypadAlpha = 0.1;

extern bool (*g_isEffectivelyLocked)(id, SEL);
extern void (*g_setLockOverrideEnabled)(id, SEL, bool, id);
extern void (*g_transitionChargingView)(id, SEL, bool, bool, bool);
extern void (*g_keypadButtonLayoutSubviews)(id, SEL);

bool isEffectivelyLocked(id self, SEL sel);
void setLockOverrideEnabled(id self, SEL sel, bool enabled, id reason);
void transitionChargingView(id self, SEL sel, bool visible, bool showBattery, bool animated);
void keypadButtonLayoutSubviews(id self, SEL sel);

} // namespace duskwell
