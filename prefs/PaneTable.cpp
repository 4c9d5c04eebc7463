/*
 * Holds the settings pane as constant data: one array of rows per section, gathered in order by
 * kSections, which paneSections hands out. Array order is the order of insertion, so moving a row
 * or section moves it in the pane. The sections refer to the row arrays rather than copy them, so
 * those arrays must have static storage.
 */
#include "PaneTable.h"

#include <array>

namespace duskwell::prefs {

namespace {

// Both colour pickers start from this value, so a change here alters the two defaults together.
constexpr const char* kRed = "#ff0000";
// Shared by the start and end sliders. The limits are floats, and nothing in the table restricts a
// slider to whole hours.
constexpr SliderRange kHours{1.0f, 24.0f};

const std::array kDuskwell{
    PaneRow{.kind = RowKind::Switch, .key = "enable", .title = "Enable", .subtitle = "Enable or disable Duskwell.", .defaultOn = true},
};

// The array's size is deduced from its rows, so adding one needs no count. Designated fields must
// keep the order in which PaneRow declares them.
const std::array kChargingAnimation{
    PaneRow{.kind = RowKind::Switch, .key = "chargingAnimation", .title = "Charging Animation",
            .subtitle = "Display circle animation when charging begins.", .defaultOn = true},
    PaneRow{.kind = RowKind::Switch, .key = "transition", .title = "Transition",
            .subtitle = "Transition to nightstand after charging animation.", .defaultOn = false},
    PaneRow{.kind = RowKind::Switch, .key = "animateWhenLocked", .title = "Animate when locked",
            .subtitle = "Only animate when device is locked.", .defaultOn = true},
    PaneRow{.kind = RowKind::ColourPicker, .key = "animationColour", .title = "Animation Colour", .defaultColour = kRed},
};

// The brightness row gives no range and no subtitle: makeSlider then leaves the limits as they
// are, and it reads no subtitle for any slider.
const std::array kNightstand{
    PaneRow{.kind = RowKind::Switch, .key = "hours", .title = "24-Hour Format", .subtitle = "Display time in 24 hour format.",
            .defaultOn = false},
    PaneRow{.kind = RowKind::Slider, .key = "brightness", .title = "Nightstand Display Brightness."},
    PaneRow{.kind = RowKind::ColourPicker, .key = "nightstandColour", .title = "Nightstand Colour", .defaultColour = kRed},
};

const std::array kNotifications{
    PaneRow{.kind = RowKind::Switch, .key = "enableNotifications", .title = "Enable Notifications",
            .subtitle = "Enable notification quick look system.", .defaultOn = true},
};

// Rows are built independently: nothing here ties the enableRange switch to the two sliders, or
// keeps the start below the end.
const std::array kOther{
    PaneRow{.kind = RowKind::Switch, .key = "enableButtons", .title = "Passcode Buttons", .subtitle = "Square passcode buttons.",
            .defaultOn = false},
    PaneRow{.kind = RowKind::Switch, .key = "enableRange", .title = "Enable Range", .subtitle = "Enable Duskwell during specific hours.",
            .defaultOn = false},
    PaneRow{.kind = RowKind::Slider, .key = "startSlider", .title = "Start time.", .range = kHours},
    PaneRow{.kind = RowKind::Slider, .key = "endSlider", .title = "End time.", .range = kHours},
};

// A link stores no setting, so it has no key; makeLink reads just the title and subtitle.
const std::array kRespring{
    PaneRow{.kind = RowKind::Link, .title = "Respring", .subtitle = "Respring to enact changes."},
};

// The null title in the last entry makes build skip the header, leaving the link's container on
// its own.
const std::array kSections{
    PaneSection{"Duskwell", "Configure Duskwell.", kDuskwell},
    PaneSection{"Charging Animation", "Configure Charging Animation.", kChargingAnimation},
    PaneSection{"Nightstand", "Configure Nightstand.", kNightstand},
    PaneSection{"Notifications", "Configure Notifications.", kNotifications},
    PaneSection{"Other", "Configure Other Features.", kOther},
    PaneSection{nullptr, nullptr, kRespring},
};

} // namespace

// The span points at static data, so callers may keep it without copying.
std::span<const PaneSection> paneSections() { return kSections; }

} // namespace duskwell::prefs
