#pragma once
// What the simulator may read of the library's process-wide state, through plain C symbols
// it finds in the loaded library: the settings snapshot and the host-instance captures.
// Reading changes nothing.
#include <cstdint>

#include <runtime/NSObject.h>

extern "C" {

struct DuskwellSettingsView {
    bool enableNotifications, enableButtons, enableRange;
    int32_t startHour, endHour;
    bool chargingAnimation, transition;
    float brightness;
    const char* nightstandColour; // null: none
    const char* animationColour;
    bool animateWhenLocked;
};
void DuskwellReadSettings(DuskwellSettingsView* out);

struct DuskwellCapturesView {
    NSObject* listController; // not retained; valid until the next event
    NSObject* lockScreenController;
    NSObject* systemGestureView;
};
void DuskwellReadCaptures(DuskwellCapturesView* out);
}
