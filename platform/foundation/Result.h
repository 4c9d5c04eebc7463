#pragma once
// What a step that can fail on outside input answers: a value, or an Error carrying a message a
// person can read (and, where there is one, the errno or status code behind it). Both types are
// [[nodiscard]], so a failure cannot be dropped on the floor; exceptions stay for broken
// invariants. DW_TRY and DW_TRY_ASSIGN return early with the error, as a caller up the chain
// would write by hand.

#include <string>
#include <utility>
#include <variant>

namespace platform {

struct Error {
    std::string message;
    int code = 0; // errno, an HTTP status, or 0 when no code says more than the message

    // The same error with what the caller was doing in front: "reading X: " + message.
    [[nodiscard]] Error within(const std::string& context) const
    {
        return Error{context + ": " + message, code};
    }
};

// A failed outcome, convertible to any Result<T> and to Status.
[[nodiscard]] inline Error fail(std::string message, int code = 0)
{
    return Error{std::move(message), code};
}

template <typename T>
class [[nodiscard]] Result {
public:
    Result(const T& value) : m_state(std::in_place_index<0>, value) {}       // NOLINT(google-explicit-constructor)
    Result(T&& value) : m_state(std::in_place_index<0>, std::move(value)) {} // NOLINT(google-explicit-constructor)
    Result(Error error) : m_state(std::move(error)) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; asking a failed result for it is a broken invariant.
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    [[nodiscard]] const Error& error() const { return std::get<1>(m_state); }
    [[nodiscard]] T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    // Equal when both hold equal values, or both failed with the same message and code.
    friend bool operator==(const Result& a, const Result& b)
    {
        if (a.ok() != b.ok())
            return false;
        return a.ok() ? a.value() == b.value() : a.error().message == b.error().message && a.error().code == b.error().code;
    }
    friend bool operator==(const Result& a, const T& value) { return a.ok() && a.value() == value; }

private:
    std::variant<T, Error> m_state;
};

// A step that answers nothing but whether it worked.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)), m_failed(true) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] static Status success() { return {}; }
    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};

namespace detail {
inline const Error& errorOf(const Status& s) { return s.error(); }
template <typename T>
const Error& errorOf(const Result<T>& r)
{
    return r.error();
}
} // namespace detail

} // namespace platform

#define DW_RESULT_CONCAT_INNER(a, b) a##b
#define DW_RESULT_CONCAT(a, b) DW_RESULT_CONCAT_INNER(a, b)

// Return the error of EXPR (a Status or Result) from the enclosing function when it failed.
#define DW_TRY(expr)                                           \
    do {                                                       \
        auto&& dwTryOutcome_ = (expr);                         \
        if (!dwTryOutcome_.ok())                               \
            return ::platform::detail::errorOf(dwTryOutcome_); \
    } while (false)

// DECL = the value of the Result EXPR, or return its error. Expands to several statements, so
// brace it when it stands alone under an if.
#define DW_TRY_ASSIGN(decl, expr) DW_TRY_ASSIGN_IMPL(DW_RESULT_CONCAT(dwTryResult_, __LINE__), decl, expr)
// A name and a declaration cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define DW_TRY_ASSIGN_IMPL(tmp, decl, expr)                 \
    auto tmp = (expr);                                      \
    if (!tmp.ok()) return ::platform::detail::errorOf(tmp); \
    decl = std::move(tmp).value()
// NOLINTEND(bugprone-macro-parentheses)
