/*
 * Turns a domain name into a plist path and reads or writes that file through PropertyListFile.
 * Every access asks devicePath first, so a name it refuses never reaches the file system. Nothing
 * is cached: value goes through read, which loads the whole file again for each key asked.
 */
#include "PreferenceDomain.h"

#include <algorithm>
#include <cerrno>

namespace prefixui {

namespace {

constexpr std::string_view kPreferencesFolder = "/var/mobile/Library/Preferences/";

bool isDomainCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

} // namespace

std::optional<std::string> PreferenceDomain::devicePath(std::string_view domain)
{
    // The empty test must come first, as front() on an empty view is undefined. "com.example.app"
    // passes, while "../x" fails both for its leading dot and for its slash, which is not a domain
    // character.
    if (domain.empty() || domain.size() > 200 || domain.front() == '.' || !std::all_of(domain.begin(), domain.end(), isDomainCharacter))
        return std::nullopt;
    return std::string(kPreferencesFolder) + std::string(domain) + ".plist";
}

platform::PropertyList::Dictionary PreferenceDomain::read(std::string_view domain)
{
    const auto path = devicePath(domain);
    if (!path)
        return {};
    auto file = platform::PropertyListFile::read(*path);
    if (!file || !file->asDictionary())
        return {};
    return std::move(*file->asDictionary());
}

std::optional<platform::PropertyList> PreferenceDomain::value(std::string_view domain, std::string_view key)
{
    auto dict = read(domain);
    auto it = dict.find(key);
    if (it == dict.end())
        return std::nullopt;
    return std::move(it->second);
}

platform::Status PreferenceDomain::store(std::string_view domain, std::string_view key, platform::PropertyList value)
{
    const auto path = devicePath(domain);
    if (!path)
        return platform::fail("\"" + std::string(domain) + "\" names no preference file", EINVAL);
    if (key.empty())
        return platform::fail("an empty key cannot be stored", EINVAL);
    // setValue keeps every other key of a readable file and starts afresh from one that is not.
    return platform::PropertyListFile::setValue(*path, key, std::move(value));
}

} // namespace prefixui
