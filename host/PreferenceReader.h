#pragma once
// The reading rule: one value of the preference file's dictionary, converted to what its key
// means. An absent key gives the table's default (a colour: none). A present value converts by
// the key's kind; values of an unexpected kind read as follows:
//   boolean: a boolean as itself, a number true when non-zero (NaN too), a string as the
//            platform's boolValue reads it ("YES", "true", "1" are true);
//   hour:    a number cut toward zero, an integer as itself, a boolean as 0 or 1, a string as
//            intValue reads it ("7.9" gives 7); values past the 32-bit range saturate at its
//            ends (infinities too) and NaN gives the default;
//   number:  a number in single precision, a boolean as 0 or 1, a string as floatValue reads
//            it ("0.5"); values past the float range become infinities, NaN gives the
//            default;
//   colour:  a string unchanged, even one that names no colour; anything else is none.
// Arrays, dictionaries, dates and data under a boolean or number key give the default.
#include <cstdint>
#include <optional>
#include <string>

#include <contract/DuskwellContract.h>
#include <foundation/PropertyList.h>

namespace duskwell {

using PreferenceDictionary = platform::PropertyList::Dictionary;

bool preferenceBool(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Boolean> key);
std::int32_t preferenceHour(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Hour> key);
float preferenceFloat(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Number> key);
std::optional<std::string> preferenceColour(const PreferenceDictionary& prefs, PreferenceKey<PreferenceKind::Colour> key);

} // namespace duskwell
