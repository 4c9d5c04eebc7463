#pragma once
// StoredValue: what a control makes of a value it finds under its key, read as the platform's
// boolValue and floatValue read an object: a boolean as itself (1 or 0 as a number), a number
// as its value (non-zero is true), a string as NumericText reads it ("YES", "0.5"). Arrays,
// dictionaries, dates and data give nothing, and so does a number that is not finite for a
// slider; the control then shows its default. A colour is a string, whatever it holds.
#include <optional>
#include <string>

#include <foundation/PropertyList.h>

namespace prefixui {

class StoredValue {
public:
    static std::optional<bool> asBool(const platform::PropertyList& value);
    static std::optional<float> asFloat(const platform::PropertyList& value);
    static std::optional<std::string> asColour(const platform::PropertyList& value);
};

} // namespace prefixui
