#pragma once
// Arg: one typed argument of a scenario line, as the parser checked it. It holds exactly one of
// the literal kinds below; text-like kinds keep their content unquoted and unescaped. An absent
// optional argument is Nil (or the command's stated default), never a missing slot, so a
// step's arguments always line up with its command's parameters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DateTime.h"

namespace scenario {

struct Nil {
    bool operator==(const Nil&) const = default;
};

// A bare (unquoted) token that is not another literal: a name, a key path, a choice.
struct Word {
    std::string text;
    bool operator==(const Word&) const = default;
};

struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
};

// A rectangle in screen points, written (x, y, width, height).
struct Frame {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Frame&) const = default;
};

enum class ArgKind { Nil, Bool, Integer, Real, String, Date, Data, Frame, Word };

class Arg {
public:
    using Value = std::variant<Nil, bool, std::int64_t, double, std::string, DateTime, Data, Frame, Word>;

    Arg() = default;
    Arg(Value value) : m_value(std::move(value)) {}

    const Value& value() const { return m_value; }
    ArgKind kind() const { return static_cast<ArgKind>(m_value.index()); }
    bool isNil() const { return kind() == ArgKind::Nil; }

    template<class T> bool is() const { return std::holds_alternative<T>(m_value); }
    // The held value; std::bad_variant_access when it is another kind.
    template<class T> const T& as() const { return std::get<T>(m_value); }

    // An integer or a real as a double; nothing for other kinds.
    std::optional<double> number() const;
    // A string's or a word's text; nothing for other kinds.
    std::optional<std::string_view> text() const;

    // The argument written as a scenario would write it; a value literal reads back equal.
    std::string toString() const;

    bool operator==(const Arg&) const = default;

private:
    Value m_value;
};

std::string_view kindName(ArgKind kind);

} // namespace scenario
