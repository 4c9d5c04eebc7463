/*
 * Formats boxed numbers as text and registers the conversions to bool, double and float.
 */
#include "NSNumber.h"

#include <cmath>
#include <cstdio>

std::string NSNumber::stringValue() const
{
    // The 1e15 bound keeps the cast within long long. A Float 0.1 prints "0.1" with 7 digits, a
    // Double 0.1 prints "0.10000000000000001" with 17.
    if (m_kind == Kind::Bool || m_kind == Kind::Integer || (std::isfinite(m_value) && m_value == std::trunc(m_value) && std::fabs(m_value) < 1e15)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(m_value));
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, m_kind == Kind::Float ? "%.7g" : "%.17g", m_value);
    return buf;
}

Class NSNumber::class_()
{
    return rt::ClassBuilder::subclass<NSNumber, NSObject>("NSNumber", [](rt::ClassBuilder& b) {
        b.member<&NSNumber::boolValue>("boolValue");
        b.member<&NSNumber::doubleValue>("doubleValue");
        b.member<&NSNumber::floatValue>("floatValue");
    });
}
