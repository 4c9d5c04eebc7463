// The reading symbols of the contract (DuskwellReadSettings, DuskwellReadCaptures).
#include <contract/DuskwellContract.h>

#include "DuskwellSettings.h"
#include "HostCaptures.h"

// Values are matched to the view's fields by position, so both lists must change together;
// startHour and endHour swapped would still compile. The colour pointers borrow the settings' own
// strings and hold only until those strings change.
void DuskwellReadSettings(DuskwellSettingsView* out)
{
    const duskwell::DuskwellSettings& s = duskwell::duskwellSettings;
    *out = {s.enableNotifications,
            s.enableButtons,
            s.enableRange,
            s.startHour,
            s.endHour,
            s.chargingAnimation,
            s.transition,
            s.brightness,
            s.nightstandColour ? s.nightstandColour->c_str() : nullptr,
            s.animationColour ? s.animationColour->c_str() : nullptr,
            s.animateWhenLocked};
}

void DuskwellReadCaptures(DuskwellCapturesView* out)
{
    // A weak get() answers nil for a capture whose object is gone.
    auto& c = duskwell::hostCaptures();
    *out = {c.listController.get(), c.lockScreenController.get(), c.systemGestureView.get()};
}
