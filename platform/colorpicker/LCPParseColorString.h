#pragma once
// LCPParseColorString: a stored colour string to a colour; it always answers one.
//
// A readable string is "#" and exactly six hexadecimal digits ("#rrggbb", either case), an
// opaque colour, optionally followed by ":" and an alpha written as a plain decimal from 0 to
// 1 ("#ff0000:0.5", ":1", ":.25", ":0"; not ":1." or ":"), at most 32 bytes in all. Anything else is
// unreadable: nil, empty, colour names, three- or eight-digit forms, signs, spaces, exponents,
// "nan", NUL bytes, any non-ASCII character, longer strings. An unreadable string gives the
// fallback read by the same rule; an unreadable fallback gives opaque black.
#include <string_view>

#include <foundation/NSString.h>
#include <uikit/UIColor.h>

rt::Ref<UIColor> LCPParseColorString(const NSString* string, const NSString* fallback);
rt::Ref<UIColor> LCPParseColorString(const NSString* string, std::string_view fallback);
rt::Ref<UIColor> LCPParseColorString(std::string_view string, std::string_view fallback);
