/*
 * Decides whether a value read by the inspector meets a scenario's literal. compareExpectation()
 * first reduces both sides to a Kind and stops with both kind names if they can't be compared;
 * otherwise it picks the comparison by the literal's kind. Numbers go through ordered() and dates
 * through orderedDates(), while nil, texts and frames have no order and go through holds(). An
 * operator that these helpers don't know makes the expectation fail.
 */
#include "Expectation.h"

#include <cmath>

#include <inspect/Inspector.h>

namespace sim {

namespace {

enum class Kind { Nil, Boolean, Number, Date, Text, Frame, Transform, Object, Record, List, Data };

// The last branch takes whatever the others don't name, so a new alternative in InspectValue
// counts as a list until it gets a branch here.
Kind kindOf(const InspectValue& v)
{
    return std::visit(
        [](auto&& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, InspectValue::Nil>) return Kind::Nil;
            else if constexpr (std::is_same_v<T, bool>) return Kind::Boolean;
            else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double> || std::is_same_v<T, float>) return Kind::Number;
            else if constexpr (std::is_same_v<T, InspectDate>) return Kind::Date;
            else if constexpr (std::is_same_v<T, std::string>) return Kind::Text;
            else if constexpr (std::is_same_v<T, CGRect>) return Kind::Frame;
            else if constexpr (std::is_same_v<T, CGAffineTransform>) return Kind::Transform;
            else if constexpr (std::is_same_v<T, Id>) return Kind::Object;
            else if constexpr (std::is_same_v<T, std::shared_ptr<InspectRecord>>) return Kind::Record;
            else return Kind::List;
        },
        v.value);
}

// No literal maps to Transform, Object, Record or List; the default case in compareExpectation()
// relies on that.
Kind kindOf(const scenario::Arg& a)
{
    switch (a.kind()) {
    case scenario::ArgKind::Nil: return Kind::Nil;
    case scenario::ArgKind::Bool: return Kind::Boolean;
    case scenario::ArgKind::Integer:
    case scenario::ArgKind::Real: return Kind::Number;
    case scenario::ArgKind::Date: return Kind::Date;
    case scenario::ArgKind::Data: return Kind::Data;
    case scenario::ArgKind::Frame: return Kind::Frame;
    case scenario::ArgKind::String:
    case scenario::ArgKind::Word: return Kind::Text;
    }
    return Kind::Nil;
}

std::string kindName(Kind k)
{
    switch (k) {
    case Kind::Nil: return "nil";
    case Kind::Boolean: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::Date: return "a date";
    case Kind::Text: return "a text";
    case Kind::Frame: return "a frame";
    case Kind::Transform: return "a transform";
    case Kind::Object: return "an object";
    case Kind::Record: return "a record";
    case Kind::List: return "a list";
    case Kind::Data: return "data";
    }
    return "?";
}

bool numeric(Kind k) { return k == Kind::Boolean || k == Kind::Number; }

// Whether a value of kind `found` is compared with a literal of kind `expected` at all.
bool comparable(Kind found, Kind expected)
{
    return expected == Kind::Nil || found == expected || (numeric(found) && numeric(expected));
}

// Call it only for a value whose kind is numeric: the last line takes anything left to be a
// double.
double numberOf(const InspectValue& v)
{
    if (v.is<bool>()) return v.as<bool>() ? 1.0 : 0.0;
    if (v.is<int64_t>()) return static_cast<double>(v.as<int64_t>());
    if (v.is<float>()) return static_cast<double>(v.as<float>());
    return v.as<double>();
}

double numberOf(const scenario::Arg& a)
{
    if (a.is<bool>()) return a.as<bool>() ? 1.0 : 0.0;
    return a.number().value_or(0.0);
}

bool ordered(double a, const std::string& op, double b, double tol)
{
    // The slack grows with the expected value: 1e-9 up to a size of 1, but 0.001 when b is
    // 1000000. The plain a == b comes first because two equal infinities subtract to NaN, which
    // would fail the second test.
    if (op == "==") return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    if (op == "!=") return !ordered(a, "==", b, tol);
    if (op == "~") return std::fabs(a - b) <= tol;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    return false;
}

// Instants less than half a millisecond apart are the same, so 10.0004 equals 10 and 10.0006 does
// not. The order operators get no such slack.
bool orderedDates(double a, const std::string& op, double b, double tol)
{
    constexpr double kSameInstant = 0.0005; // seconds: dates are written to the millisecond
    if (op == "==") return std::fabs(a - b) < kSameInstant;
    if (op == "!=") return !(std::fabs(a - b) < kSameInstant);
    return ordered(a, op, b, tol);
}

// For kinds without an order: `==` and `~` hold when the sides are equal, `!=` when not.
bool holds(bool equal, const std::string& op)
{
    if (op == "==" || op == "~") return equal;
    if (op == "!=") return !equal;
    return false;
}

} // namespace

std::string ExpectOutcome::failure() const
{
    // expectedKind is filled only on a mismatch of kinds, so empty means the kinds could be
    // compared and the value alone failed.
    if (expectedKind.empty())
        return "found " + found;
    // nil is its own kind: "found nil, expected a number".
    return "found " + found + (foundKind == "nil" ? "" : " (" + foundKind + ")") + ", expected " + expectedKind;
}

ExpectOutcome compareExpectation(const InspectValue& found, const std::string& op, const scenario::Arg& expected,
                                 std::optional<double> tolerance, const LocalZone& zone)
{
    ExpectOutcome out;
    out.found = describe(found);
    out.expected = op + " " + expected.toString();
    const Kind foundKind = kindOf(found), expectedKind = kindOf(expected);
    // Returning here leaves passed false whatever the operator, so even `!=` fails between
    // different kinds.
    if (!comparable(foundKind, expectedKind)) {
        out.foundKind = kindName(foundKind);
        out.expectedKind = kindName(expectedKind);
        return out;
    }
    const double tol = tolerance.value_or(1e-6);
    switch (expectedKind) {
    case Kind::Nil:
        out.passed = holds(found.isNil(), op);
        break;
    case Kind::Date: {
        const auto& date = expected.as<scenario::DateTime>();
        // A literal without an offset needs the zone's instantOf to be placed in time. Without
        // that function it falls back to the date's own secondsSince1970(), and the found date is
        // shown at offset 0.
        const bool local = !date.offsetMinutes && zone.instantOf;
        const double instant = local ? zone.instantOf(date) : date.secondsSince1970();
        const double seconds = found.as<InspectDate>().secondsSince1970;
        out.found = describeDate(seconds, local && zone.offsetMinutesAt ? zone.offsetMinutesAt(seconds) : date.offsetMinutes.value_or(0));
        out.passed = orderedDates(seconds, op, instant, tolerance.value_or(0.0005));
        break;
    }
    case Kind::Boolean:
    case Kind::Number:
        // The float nearest to 0.6 is about 0.600000024, too far from the double 0.6 for the 1e-9
        // slack, so the literal is rounded to float first. `~` skips this because its tolerance is
        // meant to cover such gaps.
        if (found.is<float>() && op != "~") // at the precision it was read in: 0.6 is the float nearest to 0.6
            out.passed = ordered(numberOf(found), op, static_cast<double>(static_cast<float>(numberOf(expected))), 0);
        else
            out.passed = ordered(numberOf(found), op, numberOf(expected), tol);
        break;
    case Kind::Text:
        out.passed = holds(found.as<std::string>() == expected.text().value_or(""), op);
        break;
    case Kind::Frame: {
        const auto& f = expected.as<scenario::Frame>();
        const auto& r = found.as<CGRect>();
        // Each of the four fields has to be within t by itself; `!=` holds as soon as one is not.
        const double t = op == "~" ? tol : 1e-9;
        out.passed = holds(std::fabs(r.origin.x - f.x) <= t && std::fabs(r.origin.y - f.y) <= t && std::fabs(r.size.width - f.width) <= t &&
                               std::fabs(r.size.height - f.height) <= t,
                           op);
        break;
    }
    default: // no literal is of the other kinds
        break;
    }
    return out;
}

} // namespace sim
