#pragma once
// ControlArgs: the arguments of one request, a JSON object, read strictly. Each getter names
// the argument it wants and the range it accepts; anything else (not an object, a value of
// another kind, out of range, too long, not finite) throws BadArgument with a message that
// names the argument. finish() throws when the body held an argument nobody asked for, so a
// misspelt name is an error, not silently ignored.
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sim::serve {

class BadArgument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ControlArgs {
public:
    // The body must be a JSON object: no arguments are {}, and an empty body is refused.
    explicit ControlArgs(std::string_view body);

    double number(const std::string& key, double min, double max);
    std::optional<double> optionalNumber(const std::string& key, double min, double max);
    bool boolean(const std::string& key);
    // Null and absent both read as none.
    std::optional<std::string> optionalText(const std::string& key, size_t maxLength);
    std::string text(const std::string& key, size_t maxLength);
    std::string choice(const std::string& key, std::initializer_list<std::string_view> allowed);
    std::optional<std::string> optionalChoice(const std::string& key, std::initializer_list<std::string_view> allowed);
    bool has(const std::string& key) const { return m_args.contains(key); }
    const nlohmann::json* raw(const std::string& key);

    void finish() const;

private:
    const nlohmann::json* take(const std::string& key);
    nlohmann::json m_args;
    std::set<std::string, std::less<>> m_taken;
};

} // namespace sim::serve
