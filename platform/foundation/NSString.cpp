/*
 * Provides uppercasing, class lookup by name and string comparison over UTF-8 text, and registers
 * the string selectors. The compare:options: selector unwraps both operands and leaves the
 * ordering to compareStrings.
 */
#include "NSString.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <runtime/Runtime.h>

std::string NSString::uppercaseString() const
{
    std::string out;
    // The root locale keeps the result independent of the device's language: "i" becomes "I" even
    // under Turkish settings.
    icu::UnicodeString::fromUTF8(m_utf8).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

Class NSString::class_()
{
    return rt::ClassBuilder::subclass<NSString, NSObject>("NSString", [](rt::ClassBuilder& b) {
        b.method("length", +[](id self, SEL) { return static_cast<unsigned long>(static_cast<NSString*>(self)->utf8().size()); });
        b.method("isEqualToString:", +[](id self, SEL, id other) {
            return static_cast<NSString*>(self)->isEqualToString(dynamic_cast<NSString*>(other));
        });
        b.method("compare:options:", +[](id self, SEL, id other, unsigned long options) {
            return static_cast<long>(compareStrings(static_cast<NSString*>(self)->utf8(), textOf(dynamic_cast<NSString*>(other)), options));
        });
    });
}

// The string_view picks the other overload; passing the NSString on would recurse.
Class NSClassFromString(NSString* name) { return name ? NSClassFromString(std::string_view(name->utf8())) : nullptr; }

NSComparisonResult compareStrings(std::string_view a, std::string_view b, unsigned long options)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs compare by value, so "a9" sorts before "a10", which plain byte order would
        // reverse.
        if ((options & NSNumericSearch) && isDigit(a[i]) && isDigit(b[j])) {
            size_t i0 = i, j0 = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            // Leading zeros are dropped down to one digit, so "007" equals "7" and "00" is still
            // "0".
            auto na = a.substr(i0, i - i0), nb = b.substr(j0, j - j0);
            while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
            // With zeros gone, the longer run is the larger number. Nothing is converted to an
            // integer, so long runs cannot overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size() ? NSOrderedAscending : NSOrderedDescending;
            if (int c = na.compare(nb))
                return c < 0 ? NSOrderedAscending : NSOrderedDescending;
            continue;
        }
        // Compared as unsigned so that bytes above 0x7F sort after ASCII even where char is
        // signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? NSOrderedAscending : NSOrderedDescending;
        ++i, ++j;
    }
    // One string has run out without a difference, so the one with text left sorts later: "ab"
    // before "abc".
    if (i < a.size()) return NSOrderedDescending;
    if (j < b.size()) return NSOrderedAscending;
    return NSOrderedSame;
}
