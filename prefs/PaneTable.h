#pragma once
// The pane's content as plain data: its sections top to bottom, each with a header or none and
// its rows in order, and what each row shows and stores. Nothing here knows the platform;
// PaneBuilder turns the table into the platform's views.
#include <optional>
#include <span>

namespace duskwell::prefs {

// The preference domain every control stores in: the extension's preference file.
inline constexpr const char* kDomain = "com.emberfinch.duskwellprefs";
// Posted by the link; the extension restarts SpringBoard on it.
inline constexpr const char* kRespringNotification = "com.emberfinch.duskwell/respring";

enum class RowKind { Switch, Slider, ColourPicker, Link };

struct SliderRange {
    float minimum, maximum;
};

struct PaneRow {
    RowKind kind;
    const char* key = nullptr; // the link stores nothing
    const char* title = nullptr;
    const char* subtitle = nullptr;        // none when null
    bool defaultOn = false;                // switches
    const char* defaultColour = nullptr;   // colour pickers
    std::optional<SliderRange> range = {}; // sliders: none leaves the slider's own range
};

struct PaneSection {
    const char* headerTitle = nullptr; // no header when null
    const char* headerSubtitle = nullptr;
    std::span<const PaneRow> rows;
};

// Both texts of the link, as red, green, blue and alpha from 0 to 1.
struct LinkColour {
    double red, green, blue, alpha;
};
inline constexpr LinkColour kLinkColour{0, 0.478, 1, 1};

std::span<const PaneSection> paneSections();

} // namespace duskwell::prefs
