/*
 * Parses a request body once, then hands out values by key through typed getters that throw on
 * what they cannot accept. The getters all go through take(), which records the key as asked for,
 * and finish() compares the body's keys with that record. So finish() has to come after the
 * getters, those for optional arguments included.
 */
#include "ControlArgs.h"

#include <cmath>
#include <sstream>

namespace sim::serve {

namespace {

std::string range(double min, double max)
{
    // A stream keeps the bounds short: 1 and 60 give "1 to 60", where std::to_string would write
    // 1.000000.
    std::ostringstream s;
    s << min << " to " << max;
    return s.str();
}

} // namespace

ControlArgs::ControlArgs(std::string_view body)
{
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw BadArgument("the body is empty; send {} for no arguments");
    // Depth is bounded by the body's size limit; the parser does not recurse without end on it.
    m_args = nlohmann::json::parse(body, nullptr, false);
    // With exceptions turned off, the parser reports bad input as a discarded value.
    if (m_args.is_discarded())
        throw BadArgument("the body is not JSON");
    if (!m_args.is_object())
        throw BadArgument("the body is not a JSON object");
}

const nlohmann::json* ControlArgs::take(const std::string& key)
{
    // Recorded before the lookup, so a key sent as null counts as known and passes finish(),
    // though the getter sees nothing.
    m_taken.insert(key);
    auto it = m_args.find(key);
    if (it == m_args.end() || it->is_null())
        return nullptr;
    return &*it;
}

const nlohmann::json* ControlArgs::raw(const std::string& key) { return take(key); }

std::optional<double> ControlArgs::optionalNumber(const std::string& key, double min, double max)
{
    const nlohmann::json* v = take(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw BadArgument("\"" + key + "\" must be a number");
    double d = v->get<double>();
    // NaN compares false with both bounds, so the range test alone would let it through. The
    // bounds themselves are accepted.
    if (!std::isfinite(d) || d < min || d > max)
        throw BadArgument("\"" + key + "\" must be from " + range(min, max));
    return d;
}

double ControlArgs::number(const std::string& key, double min, double max)
{
    auto d = optionalNumber(key, min, max);
    if (!d)
        throw BadArgument("\"" + key + "\" is missing");
    return *d;
}

bool ControlArgs::boolean(const std::string& key)
{
    const nlohmann::json* v = take(key);
    if (!v)
        throw BadArgument("\"" + key + "\" is missing");
    if (!v->is_boolean())
        throw BadArgument("\"" + key + "\" must be true or false");
    return v->get<bool>();
}

std::optional<std::string> ControlArgs::optionalText(const std::string& key, size_t maxLength)
{
    const nlohmann::json* v = take(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw BadArgument("\"" + key + "\" must be a text");
    const auto& s = v->get_ref<const std::string&>();
    // Counts bytes, not characters: a two-byte UTF-8 letter uses up two of the limit.
    if (s.size() > maxLength)
        throw BadArgument("\"" + key + "\" is longer than " + std::to_string(maxLength) + " bytes");
    return s;
}

std::string ControlArgs::text(const std::string& key, size_t maxLength)
{
    auto s = optionalText(key, maxLength);
    if (!s)
        throw BadArgument("\"" + key + "\" is missing");
    return *s;
}

std::optional<std::string> ControlArgs::optionalChoice(const std::string& key, std::initializer_list<std::string_view> allowed)
{
    // A text over 64 bytes is refused for its length before it is compared with the list.
    auto s = optionalText(key, 64);
    if (!s)
        return std::nullopt;
    for (auto a : allowed)
        if (*s == a)
            return s;
    std::string list;
    for (auto a : allowed)
        list += (list.empty() ? "" : ", ") + std::string(a);
    throw BadArgument("\"" + key + "\" must be one of " + list);
}

std::string ControlArgs::choice(const std::string& key, std::initializer_list<std::string_view> allowed)
{
    auto s = optionalChoice(key, allowed);
    if (!s)
        throw BadArgument("\"" + key + "\" is missing");
    return *s;
}

void ControlArgs::finish() const
{
    // A has() test does not record the key, so one that was only tested that way is refused here.
    for (const auto& [key, value] : m_args.items())
        if (!m_taken.contains(key))
            throw BadArgument("unknown argument \"" + key + "\"");
}

} // namespace sim::serve
