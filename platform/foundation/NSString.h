#pragma once
// NSString: an immutable UTF-8 string object. Host objects answer strings or nil, so strings
// that cross the run-time are objects; everything else uses std::string.
#include <string>
#include <string_view>

#include <runtime/ClassBuilder.h>

class NSString final : public NSObject {
protected:
    friend struct rt::Factory;
    NSString() = default;
    explicit NSString(std::string s) : m_utf8(std::move(s)) {}

public:
    static Class class_();
    static rt::Ref<NSString> make(std::string s) { return rt::make<NSString>(std::move(s)); }

    const std::string& utf8() const { return m_utf8; }
    bool isEqualToString(const NSString* other) const { return other && other->m_utf8 == m_utf8; }
    bool containsString(std::string_view s) const { return m_utf8.find(s) != std::string::npos; }
    std::string uppercaseString() const; // locale-independent full Unicode upper case

private:
    std::string m_utf8;
};

// The text of a possibly absent string ("" for nil).
inline const std::string& textOf(const NSString* s)
{
    static const std::string empty;
    return s ? s->utf8() : empty;
}

// NSNumericSearch for compare:options:.
constexpr unsigned long NSNumericSearch = 64;
enum NSComparisonResult : long { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };
// compare:options: with NSNumericSearch: runs of digits compare by their numeric value.
NSComparisonResult compareStrings(std::string_view a, std::string_view b, unsigned long options);
