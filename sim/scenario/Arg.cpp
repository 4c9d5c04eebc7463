/*
 * Writes a typed argument back as scenario text and reads it loosely as a number or a text.
 * toString visits the held variant with Writer, which has one overload per alternative and leans
 * on realToString and quote so that a printed literal keeps its kind when read again. The
 * accessors answer with nothing, rather than throw, when another kind is held.
 */
#include "Arg.h"

#include <charconv>
#include <cmath>

namespace scenario {

namespace {

// to_chars gives the shortest digits that read back to the same double, so 3.0 comes out as "3"
// and gets ".0" added, while 2.5 and 1e+30 stay as they are.
std::string realToString(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    // A real must keep looking like one, or it would read back as an integer.
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Escapes quotes, backslashes and newlines only; other bytes, UTF-8 included, are copied
// unchanged.
std::string quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

struct Writer {
    std::string operator()(const Nil&) const { return "nil"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return realToString(d); }
    std::string operator()(const std::string& s) const { return quote(s); }
    std::string operator()(const DateTime& d) const { return "date:" + d.toIso(); }
    std::string operator()(const Data& d) const
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out = "data:";
        for (auto b : d.bytes) {
            // The high half goes first and both digits are always written, so the byte 15 becomes
            // "0f".
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        return out;
    }
    std::string operator()(const Frame& f) const
    {
        return "(" + realToString(f.x) + ", " + realToString(f.y) + ", " + realToString(f.width) + ", " +
               realToString(f.height) + ")";
    }
    std::string operator()(const Word& w) const { return w.text; }
};

} // namespace

std::optional<double> Arg::number() const
{
    if (auto* i = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&m_value))
        return *d;
    return std::nullopt;
}

// The view points into this Arg, so it must not outlive the Arg or a change of its value.
std::optional<std::string_view> Arg::text() const
{
    if (auto* s = std::get_if<std::string>(&m_value))
        return std::string_view(*s);
    if (auto* w = std::get_if<Word>(&m_value))
        return std::string_view(w->text);
    return std::nullopt;
}

std::string Arg::toString() const { return std::visit(Writer{}, m_value); }

std::string_view kindName(ArgKind kind)
{
    switch (kind) {
    case ArgKind::Nil: return "nil";
    case ArgKind::Bool: return "boolean";
    case ArgKind::Integer: return "integer";
    case ArgKind::Real: return "real";
    case ArgKind::String: return "string";
    case ArgKind::Date: return "date";
    case ArgKind::Data: return "data";
    case ArgKind::Frame: return "frame";
    case ArgKind::Word: return "word";
    }
    return "?";
}

} // namespace scenario
