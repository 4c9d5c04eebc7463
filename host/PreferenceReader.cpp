/*
 * Turns one dictionary value into the type its key calls for. Each reader looks the key up, falls
 * back to the table when it is absent, then tries the stored kinds in turn, where a null pointer
 * means "not this kind". Range checks come before the narrowing casts, so odd values saturate
 * instead of wrapping.
 */
#include "PreferenceReader.h"

#include <cmath>
#include <limits>

#include <foundation/NumericText.h>

namespace duskwell {

using platform::NumericText;
using platform::PropertyList;

namespace {

const PropertyList* lookUp(const PreferenceDictionary& prefs, std::string_view key)
{
    auto it = prefs.find(key);
    return it == prefs.end() ? nullptr : &it->second;
}

// Cuts first, then tests the bounds as doubles, because casting a double outside the 32-bit range
// is undefined. So -7.9 gives -7 and 3e9 gives 2147483647. NaN fails both comparisons and would
// reach the cast, so the caller must filter it out first.
std::int32_t clampToInt32(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    const double cut = std::trunc(v);
    return cut <= lo ? std::numeric_limits<std::int32_t>::min()
         : cut >= hi ? std::numeric_limits<std::int32_t>::max()
                     : static_cast<std::int32_t>(cut);
}

// The bounds are tested before the cast because a double beyond float's finite range has no
// defined conversion: 1e39 gives infinity, -1e39 negative infinity.
float toFloat(double v)
{
    constexpr double max = static_cast<double>(std::numeric_limits<float>::max());
    if (v > max)
        return std::numeric_limits<float>::infinity();
    if (v < -max)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

} // namespace

bool preferenceBool(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Boolean> key)
{
    const bool fallback = key.fallback() != 0;
    const PropertyList* v = lookUp(prefs, key.name());
    if (!v)
        return fallback;
    if (const bool* b = v->asBoolean())
        return *b;
    if (const std::int64_t* i = v->asInteger())
        return *i != 0;
    if (const double* r = v->asReal())
        return *r != 0;
    if (const std::string* s = v->asString())
        return NumericText::boolValue(*s);
    return fallback;
}

std::int32_t preferenceHour(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Hour> key)
{
    const auto fallback = static_cast<std::int32_t>(key.fallback());
    const PropertyList* v = lookUp(prefs, key.name());
    if (!v)
        return fallback;
    if (const double* r = v->asReal())
        return std::isnan(*r) ? fallback : clampToInt32(*r);
    if (const std::int64_t* i = v->asInteger()) {
        // Compared at 64 bits before narrowing; a bare cast would turn 4294967303 into 7.
        if (*i < std::numeric_limits<std::int32_t>::min())
            return std::numeric_limits<std::int32_t>::min();
        if (*i > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(*i);
    }
    if (const bool* b = v->asBoolean())
        return *b ? 1 : 0;
    // Once a string is present the table's default no longer applies, whatever the text holds.
    if (const std::string* s = v->asString())
        return NumericText::intValue(*s);
    return fallback;
}

float preferenceFloat(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Number> key)
{
    const auto fallback = static_cast<float>(key.fallback());
    const PropertyList* v = lookUp(prefs, key.name());
    if (!v)
        return fallback;
    if (const double* r = v->asReal())
        return std::isnan(*r) ? fallback : toFloat(*r);
    // Large integers lose precision here: 16777217 becomes 16777216.
    if (const std::int64_t* i = v->asInteger())
        return static_cast<float>(*i);
    if (const bool* b = v->asBoolean())
        return *b ? 1.0f : 0.0f;
    if (const std::string* s = v->asString())
        return NumericText::floatValue(*s);
    return fallback;
}

std::optional<std::string> preferenceColour(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Colour> key)
{
    const PropertyList* v = lookUp(prefs, key.name());
    // An absent key and a value that is no string both leave s null.
    if (const std::string* s = v ? v->asString() : nullptr)
        return *s;
    return std::nullopt;
}

} // namespace duskwell
