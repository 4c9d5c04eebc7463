/*
 * Turns the words for a battery state or a preference format into enum values by exact,
 * case-sensitive match; another word gives nothing, so the caller must check before using the
 * result.
 */
#include "Setup.h"

namespace scenario {

std::optional<BatteryState> batteryStateNamed(std::string_view name)
{
    if (name == "unknown")
        return BatteryState::Unknown;
    if (name == "unplugged")
        return BatteryState::Unplugged;
    if (name == "charging")
        return BatteryState::Charging;
    if (name == "full")
        return BatteryState::Full;
    return std::nullopt;
}

std::optional<PrefFormat> prefFormatNamed(std::string_view name)
{
    if (name == "xml")
        return PrefFormat::Xml;
    if (name == "binary")
        return PrefFormat::Binary;
    if (name == "raw")
        return PrefFormat::Raw;
    return std::nullopt;
}

} // namespace scenario
