#pragma once
// The ICU objects that the platform's identifiers name: a locale identifier and a zone name.
// Used by this library's sources only (ICU is a private dependency of it).
#include <memory>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

// An empty identifier is the root locale, never the process's ICU default: what a formatter
// shows must depend on the device's settings alone.
inline icu::Locale icuLocale(std::string_view identifier)
{
    if (identifier.empty())
        return icu::Locale::getRoot();
    return icu::Locale(std::string(identifier).c_str());
}

// Never null: a name ICU does not know answers its unknown zone, which keeps GMT.
inline std::unique_ptr<icu::TimeZone> icuTimeZone(std::string_view name)
{
    auto zoneId = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(zoneId));
}

} // namespace platform
