#pragma once
// The keys of the preference file, each with its kind and the value it takes when the file
// lacks it: the one table of what the file may hold. Code names a key through PreferenceKey<K>,
// built from a string literal at compile time, so a misspelt key or one read as the wrong
// kind does not compile.
#include <array>
#include <cstddef>
#include <string_view>

namespace duskwell {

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
