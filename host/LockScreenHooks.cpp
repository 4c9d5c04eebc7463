/*
 * Alters four host methods in three ways: two are replaced outright and never reach the saved
 * implementation, one is forwarded with its flag forced to true, and one lets the host lay out
 * first and then restyles the result.
 */
#include "LockScreenHooks.h"

#include <runtime/MessageSend.h>
#include <uikit/UIView.h>

#include "DuskwellSettings.h"

namespace duskwell {

bool (*g_isEffectivelyLocked)(id, SEL) = nullptr;
void (*g_setLockOverrideEnabled)(id, SEL, bool, id) = nullptr;
void (*g_transitionChargingView)(id, SEL, bool, bool, bool) = nullptr;
void (*g_keypadButtonLayoutSubviews)(id, SEL) = nullptr;

bool isEffectivelyLocked(id, SEL) { return false; }

void setLockOverrideEnabled(id self, SEL sel, bool, id reason) { g_setLockOverrideEnabled(self, sel, true, reason); }

void transitionChargingView(id, SEL, bool, bool, bool) {}

void keypadButtonLayoutSubviews(id self, SEL sel)
{
    // The host's layout runs first, since it could otherwise undo the styling below.
    g_keypadButtonLayoutSubviews(self, sel);
    if (!duskwellSettings.enableButtons)
        return;
    if (auto* button = dynamic_cast<UIView*>(self)) {
        auto subviews = button->subviews();
        for (auto& sub : subviews) {
            rt::send<void>(sub.get(), DW_SEL("setAlpha:"), 0.0);
            rt::send<void>(sub.get(), DW_SEL("setHidden:"), true);
        }
    }
    // Must follow the loop: if the circle is itself one of the subviews, the loop has just hidden
    // it, and these sends bring it back.
    Id circle = rt::send<Id>(self, DW_SEL("circleView"));
    Id layer = rt::send<Id>(circle.get(), DW_SEL("layer"));
    rt::send<void>(layer.get(), DW_SEL("setCornerRadius:"), kKeypadCornerRadius);
    rt::send<void>(circle.get(), DW_SEL("setAlpha:"), kKeypadAlpha);
    rt::send<void>(circle.get(), DW_SEL("setHidden:"), false);
}

} // namespace duskwell
