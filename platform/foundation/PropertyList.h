#pragma once
// PropertyList: one property-list value held by value: a boolean, a signed 64-bit integer, a
// real, a UTF-8 string, a date (whole seconds since 1970), bytes, an array of values, or a
// dictionary from string keys to values. Copies are deep and independent; two values are
// equal when their kinds and contents are. Reading and writing the encodings is
// PropertyListCodec's work; this type knows nothing of files or formats.
#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class PropertyList {
public:
    enum class Kind { Boolean, Integer, Real, String, Date, Data, Array, Dictionary };

    struct Date {
        std::int64_t secondsSince1970 = 0;
        auto operator<=>(const Date&) const = default;
    };
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PropertyList>;
    // Ordered by key, so a dictionary written twice encodes the same way.
    using Dictionary = std::map<std::string, PropertyList, std::less<>>;

    // An empty dictionary: the shape every preference file has.
    PropertyList() : m_value(Dictionary{}) {}
    PropertyList(bool b) : m_value(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    PropertyList(T i) : m_value(static_cast<std::int64_t>(i)) {}
    PropertyList(double r) : m_value(r) {}
    PropertyList(float r) : m_value(static_cast<double>(r)) {}
    PropertyList(std::string s) : m_value(std::move(s)) {}
    PropertyList(std::string_view s) : m_value(std::string(s)) {}
    PropertyList(const char* s) : m_value(std::string(s)) {}
    PropertyList(Date d) : m_value(d) {}
    PropertyList(Data d) : m_value(std::move(d)) {}
    PropertyList(Array a) : m_value(std::move(a)) {}
    PropertyList(Dictionary d) : m_value(std::move(d)) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }

    // The value when it is of that kind, null otherwise.
    const bool* asBoolean() const { return std::get_if<bool>(&m_value); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&m_value); }
    const double* asReal() const { return std::get_if<double>(&m_value); }
    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    const Date* asDate() const { return std::get_if<Date>(&m_value); }
    const Data* asData() const { return std::get_if<Data>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    Array* asArray() { return std::get_if<Array>(&m_value); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_value); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_value); }

    // Calls f with the held value: a bool, std::int64_t, double, std::string, Date, Data,
    // Array or Dictionary.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        return std::visit(std::forward<F>(f), m_value);
    }

    // The value under `key` of a dictionary; null when absent or when this is no dictionary.
    const PropertyList* find(std::string_view key) const;

    bool operator==(const PropertyList& other) const;

private:
    // Alternatives in the order of Kind.
    std::variant<bool, std::int64_t, double, std::string, Date, Data, Array, Dictionary> m_value;
};

} // namespace platform
