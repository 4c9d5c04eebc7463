/*
 * Copies the preference file into the one process-wide settings object in two separate groups, so
 * that reloading the notification and range values leaves the appearance values as the last
 * controller creation set them.
 */
#include "DuskwellSettings.h"

#include "PreferenceFile.h"
#include "PreferenceReader.h"

namespace duskwell {

DuskwellSettings duskwellSettings;

void loadPreferences(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef)
{
    const PreferenceDictionary prefs = readPreferenceFile();
    DuskwellSettings& s = duskwellSettings;
    s.enableNotifications = preferenceBool(prefs, "enableNotifications");
    s.enableButtons = preferenceBool(prefs, "enableButtons");
    s.enableRange = preferenceBool(prefs, "enableRange");
    s.startHour = preferenceHour(prefs, "startSlider");
    s.endHour = preferenceHour(prefs, "endSlider");
}

void loadControllerPreferences()
{
    // Read anew rather than shared with loadPreferences, so the two groups can reflect different
    // states of the file.
    const PreferenceDictionary prefs = readPreferenceFile();
    DuskwellSettings& s = duskwellSettings;
    s.chargingAnimation = preferenceBool(prefs, "chargingAnimation");
    s.transition = preferenceBool(prefs, "transition");
    s.brightness = preferenceFloat(prefs, "brightness");
    s.nightstandColour = preferenceColour(prefs, "nightstandColour");
    s.animationColour = preferenceColour(prefs, "animationColour");
    s.animateWhenLocked = preferenceBool(prefs, "animateWhenLocked");
}

} // namespace duskwell
