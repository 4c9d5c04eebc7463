#pragma once
// NSLocale: a locale named by its identifier ("en_US", "de_DE", "th_TH@calendar=gregorian").
// The current locale is the device's setting read afresh at every call, so a change of the
// device's language shows at the next call. What a locale means (names, digits, default
// calendar) is ICU's data for the identifier.
#include <string>

#include <runtime/ClassBuilder.h>

class NSLocale final : public NSObject {
protected:
    friend struct rt::Factory;
    NSLocale() = default;
    explicit NSLocale(std::string identifier) : m_identifier(std::move(identifier)) {}

public:
    static Class class_();

    static rt::Ref<NSLocale> currentLocale();
    static rt::Ref<NSLocale> localeWithLocaleIdentifier(std::string identifier) { return rt::make<NSLocale>(std::move(identifier)); }

    const std::string& localeIdentifier() const { return m_identifier; }

private:
    std::string m_identifier;
};
