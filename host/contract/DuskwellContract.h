#pragma once
// What the extension promises the programs around it, and all that the simulator may know of
// it: the preference file's path and its table of keys, the two Darwin notification names it
// acts on, the folder of its images, the status-bar window's level, and the plain C symbols
// it exports for reading its state (found with dlsym; reading changes nothing). The extension
// declares its internals elsewhere; nothing here names them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <runtime/NSObject.h>

namespace duskwell {

inline constexpr const char* kPreferenceFilePath = "/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist";
// Posted after the file changed: the extension reads it again (coalesced).
inline constexpr const char* kReloadNotification = "com.emberfinch.velvetineprefs/changed";
// Posted to have the host quit and start again.
inline constexpr const char* kRespringNotification = "com.emberfinch.duskwell/respring";
// The bolt images (bolt@<n>x.png) the charging animation draws.
inline constexpr const char* kSupportFolder = "/Library/Application Support/Duskwell";
// The level the status-bar window is pinned at once the nightstand exists.
inline constexpr double kNightstandWindowLevel = 9999.0;

// The keys of the preference file, each with its kind and the value it takes when the file
// lacks it: the one table of what the file may hold. Code names a key through PreferenceKey<K>,
// built from a string literal at compile time, so a misspelt key or one read as the wrong
// kind does not compile.
enum class PreferenceKind {
    Boolean, // non-zero is true
    Hour,    // the integer part of a number, as a signed 32-bit integer
    Number,  // a number in single precision
    Colour,  // a colour string kept as stored; no default (none)
};

struct PreferenceEntry {
    std::string_view name;
    PreferenceKind kind;
    double fallback; // the default of a boolean (0 or 1) or a number; unused for colours
};

inline constexpr std::array<PreferenceEntry, 13> kPreferenceTable{{
    {"enable", PreferenceKind::Boolean, 1},
    {"enableNotifications", PreferenceKind::Boolean, 1},
    {"enableButtons", PreferenceKind::Boolean, 0},
    {"enableRange", PreferenceKind::Boolean, 0},
    {"startSlider", PreferenceKind::Hour, 0},
    {"endSlider", PreferenceKind::Hour, 0},
    {"chargingAnimation", PreferenceKind::Boolean, 1},
    {"transition", PreferenceKind::Boolean, 0},
    {"brightness", PreferenceKind::Number, 0.4},
    {"nightstandColour", PreferenceKind::Colour, 0},
    {"animationColour", PreferenceKind::Colour, 0},
    {"animateWhenLocked", PreferenceKind::Boolean, 1},
    {"hours", PreferenceKind::Boolean, 0},
}};

// A key of the table, of kind K, checked when the program is compiled.
template <PreferenceKind K>
class PreferenceKey {
public:
    consteval PreferenceKey(const char* name) : m_entry(&find(name)) {}
    std::string_view name() const { return m_entry->name; }
    double fallback() const { return m_entry->fallback; }

private:
    static consteval const PreferenceEntry& find(std::string_view name)
    {
        for (const PreferenceEntry& e : kPreferenceTable)
            if (e.name == name) {
                if (e.kind != K)
                    throw "preference key read as the wrong kind";
                return e;
            }
        throw "no such preference key";
    }
    const PreferenceEntry* m_entry;
};

} // namespace duskwell

extern "C" {

// DuskwellReadSettings: the settings snapshot the extension acts on.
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

// DuskwellReadCaptures: the host instances the extension has captured.
struct DuskwellCapturesView {
    NSObject* listController; // not retained; valid until the next event
    NSObject* lockScreenController;
    NSObject* systemGestureView;
};
void DuskwellReadCaptures(DuskwellCapturesView* out);

// DuskwellHookStatusList: the replacement table's rows and whether each is installed; fills at
// most `capacity` rows and answers how many there are.
struct DuskwellHookStatus {
    const char* row;
    const char* className;
    const char* selector;
    bool installed;
};
size_t DuskwellHookStatusList(DuskwellHookStatus* out, size_t capacity);
}
