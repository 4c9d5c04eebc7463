#pragma once
// XMLPropertyListValidator: decides whether bytes are an XML property list that the parsing
// library can be given without risk. It accepts a strict, well-formed subset and nothing else:
//   - UTF-8 text without NUL or other control characters than tab, line feed and return;
//   - an optional XML declaration, comments, one DOCTYPE without an internal subset, then one
//     value, bare or inside one <plist> element (the only element with attributes);
//   - no markup inside what is skipped (declaration, DOCTYPE, comments, whose text may not
//     even hold '<', '>' or "--"), so that no parser reading their ends differently can find
//     unchecked elements there;
//   - the elements dict, array, key, string, integer, real, date, data, true and false, each
//     closed by its own end tag; true and false always, and an empty string, data, dict or
//     array also, in the <x/> form; dictionaries as key/value pairs;
//   - in key and string text only, the five named entities, numeric references to Unicode
//     scalar values other than NUL, comments and CDATA sections;
//   - integers within signed 64 bits (decimal, or 0x hexadecimal), reals in decimal or as
//     nan/inf, dates as YYYY-MM-DDTHH:MM:SSZ in years 1933 to 2068 (the span the library
//     keeps), data as padded base64;
//   - nesting and the value count within PropertyListLimits.
// The walk recurses once per nesting level, so the depth limit bounds its stack too.
#include <string_view>

namespace platform {

class XMLPropertyListValidator {
public:
    static bool isSafe(std::string_view bytes);
    // Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF) without NUL;
    // unless `allowControls`, also without control characters other than tab, LF and CR,
    // which an XML document cannot carry.
    static bool isCleanText(std::string_view text, bool allowControls = false);
};

} // namespace platform
