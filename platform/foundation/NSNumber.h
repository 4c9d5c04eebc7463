#pragma once
// NSNumber: a boxed boolean, integer or real, with the platform's conversions and its text
// (a whole float prints without a fractional part: 2.0 reads "2").
#include <string>

#include <runtime/ClassBuilder.h>

class NSNumber final : public NSObject {
public:
    enum class Kind { Bool, Integer, Float, Double };
protected:
    friend struct rt::Factory;
    NSNumber() = default;
    NSNumber(Kind k, double v) : m_kind(k), m_value(v) {}
public:
    static Class class_();
    static rt::Ref<NSNumber> numberWithFloat(float f) { return rt::make<NSNumber>(Kind::Float, static_cast<double>(f)); }
    static rt::Ref<NSNumber> numberWithDouble(double d) { return rt::make<NSNumber>(Kind::Double, d); }
    static rt::Ref<NSNumber> numberWithBool(bool b) { return rt::make<NSNumber>(Kind::Bool, b ? 1 : 0); }
    static rt::Ref<NSNumber> numberWithLongLong(long long v) { return rt::make<NSNumber>(Kind::Integer, static_cast<double>(v)); }

    bool boolValue() const { return m_value != 0; }
    double doubleValue() const { return m_value; }
    float floatValue() const { return static_cast<float>(m_value); }
    int intValue() const { return static_cast<int>(m_value); }
    std::string stringValue() const;

private:
    Kind m_kind = Kind::Integer;
    double m_value = 0;
};
