/*
 * Converts a stored property-list value to the bool, float or string a control needs, trying the
 * types one after another and answering nullopt when none fits.
 */
#include "StoredValue.h"

#include <cmath>

#include <foundation/NumericText.h>

namespace prefixui {

std::optional<bool> StoredValue::asBool(const platform::PropertyList& value)
{
    if (const bool* b = value.asBoolean())
        return *b;
    if (const auto* i = value.asInteger())
        return *i != 0;
    if (const double* r = value.asReal())
        return *r != 0;
    if (const std::string* s = value.asString())
        return platform::NumericText::boolValue(*s);
    return std::nullopt;
}

std::optional<float> StoredValue::asFloat(const platform::PropertyList& value)
{
    std::optional<double> number;
    if (const bool* b = value.asBoolean())
        number = *b ? 1.0 : 0.0;
    else if (const auto* i = value.asInteger())
        number = static_cast<double>(*i);
    else if (const double* r = value.asReal())
        number = *r;
    else if (const std::string* s = value.asString())
        number = platform::NumericText::doubleValue(*s);
    // Finiteness is tested after narrowing, not before: 1e39 is a finite double but becomes
    // infinity as a float, so it gives nothing. The same test turns away NaN and infinities read
    // from reals or strings.
    if (!number || !std::isfinite(static_cast<float>(*number)))
        return std::nullopt;
    return static_cast<float>(*number);
}

std::optional<std::string> StoredValue::asColour(const platform::PropertyList& value)
{
    if (const std::string* s = value.asString())
        return *s;
    return std::nullopt;
}

} // namespace prefixui
