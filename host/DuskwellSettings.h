#pragma once
// The settings snapshot: the process-wide values of the preference file that most of the
// extension reads. One instance lives as long as the library; its fields start zero, false or
// none when the library is loaded and change only through the two loads below, each of which
// reads the file once. Everything runs on the host's main thread, so nothing is locked.
#include <cstdint>
#include <optional>
#include <string>

#include <foundation/DarwinNotifyCenter.h>

namespace duskwell {

struct DuskwellSettings {
    // Taken by loadPreferences: at load and whenever the reload notification arrives.
    bool enableNotifications = false;
    bool enableButtons = false;
    bool enableRange = false;
    std::int32_t startHour = 0;
    std::int32_t endHour = 0;
    // Taken by loadControllerPreferences, each time a nightstand controller is created.
    bool chargingAnimation = false;
    bool transition = false;
    float brightness = 0;
    std::optional<std::string> nightstandColour; // as stored; parsed where applied
    std::optional<std::string> animationColour;
    bool animateWhenLocked = false;
};

extern DuskwellSettings duskwellSettings;

// Reads the file once and sets, in this order, enableNotifications, enableButtons,
// enableRange, startHour (from "startSlider") and endHour (from "endSlider"). Its signature is
// a Darwin notify callback's, so it can be registered as the reload observer; it ignores
// all five arguments.
void loadPreferences(CFNotificationCenterRef center = nullptr, void* observer = nullptr, CFStringRef name = nullptr,
                     const void* object = nullptr, CFDictionaryRef userInfo = nullptr);

// The read at controller creation: reads the file once and sets, in this order,
// chargingAnimation, transition, brightness, nightstandColour, animationColour and
// animateWhenLocked (a colour absent from the file becomes none).
void loadControllerPreferences();

} // namespace duskwell
