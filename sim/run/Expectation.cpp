#include "Expectation.h"

#include <cmath>

#include "../inspect/Inspector.h"

namespace sim {

namespace {

std::optional<double> numberOf(const InspectValue& v)
{
    if (v.is<bool>()) return v.as<bool>() ? 1.0 : 0.0;
    if (v.is<int64_t>()) return static_cast<double>(v.as<int64_t>());
    if (v.is<double>()) return v.as<double>();
    if (v.is<float>()) return static_cast<double>(v.as<float>());
    if (v.is<InspectDate>()) return v.as<InspectDate>().secondsSince1970;
    return std::nullopt;
}

std::optional<double> numberOf(const scenario::Arg& a)
{
    if (a.is<bool>()) return a.as<bool>() ? 1.0 : 0.0;
    return a.number();
}

bool ordered(double a, const std::string& op, double b, double tol)
{
    if (op == "==") return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    if (op == "!=") return !ordered(a, "==", b, tol);
    if (op == "~") return std::fabs(a - b) <= tol;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    return false;
}

bool orderedDates(double a, const std::string& op, double b, double tol)
{
    constexpr double kSameInstant = 0.0005; // seconds: dates are written to the millisecond
    if (op == "==") return std::fabs(a - b) < kSameInstant;
    if (op == "!=") return !(std::fabs(a - b) < kSameInstant);
    return ordered(a, op, b, tol);
}

} // namespace

ExpectOutcome compareExpectation(const InspectValue& found, const std::string& op, const scenario::Arg& expected,
                                 std::optional<double> tolerance, const LocalZone& zone)
{
    ExpectOutcome out;
    out.found = describe(found);
    out.expected = op + " " + expected.toString();
    double tol = tolerance.value_or(1e-6);
    bool equal = false, comparable = true;

    if (expected.is<scenario::DateTime>()) {
        const auto& date = expected.as<scenario::DateTime>();
        const bool local = !date.offsetMinutes && zone.instantOf;
        const double instant = local ? zone.instantOf(date) : date.secondsSince1970();
        if (!found.is<InspectDate>()) {
            out.passed = op == "!=";
            return out;
        }
        const double seconds = found.as<InspectDate>().secondsSince1970;
        out.found = describeDate(seconds, local && zone.offsetMinutesAt ? zone.offsetMinutesAt(seconds) : date.offsetMinutes.value_or(0));
        out.passed = orderedDates(seconds, op, instant, tolerance.value_or(0.0005));
        return out;
    }
    if (found.is<float>() && op != "~") {
        // At the precision the value was read in: 0.6 is the float nearest to 0.6.
        if (auto e = numberOf(expected)) {
            out.passed = ordered(static_cast<double>(found.as<float>()), op, static_cast<double>(static_cast<float>(*e)), 0);
            return out;
        }
    }
    if (expected.isNil()) {
        equal = found.isNil();
    } else if (expected.is<scenario::Frame>()) {
        auto& f = expected.as<scenario::Frame>();
        if (found.is<CGRect>()) {
            auto& r = found.as<CGRect>();
            double t = op == "~" ? tol : 1e-9;
            equal = std::fabs(r.origin.x - f.x) <= t && std::fabs(r.origin.y - f.y) <= t && std::fabs(r.size.width - f.width) <= t &&
                    std::fabs(r.size.height - f.height) <= t;
        }
    } else if (auto text = expected.text(); text && !expected.is<scenario::Word>()) {
        equal = found.is<std::string>() && found.as<std::string>() == *text;
    } else if (auto e = numberOf(expected)) {
        auto f = numberOf(found);
        if (!f) {
            comparable = false;
        } else {
            out.passed = ordered(*f, op, *e, tol);
            return out;
        }
    } else {
        comparable = false;
    }
    if (!comparable) {
        out.passed = op == "!=";
        return out;
    }
    if (op == "==" || op == "~")
        out.passed = equal;
    else if (op == "!=")
        out.passed = !equal;
    return out;
}

} // namespace sim
