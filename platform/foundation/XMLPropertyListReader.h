#pragma once
// XMLPropertyListReader: decodes an XML property list in one pass, or refuses it. It accepts a
// strict, well-formed subset and nothing else:
//   - UTF-8 text without NUL or other control characters than tab, line feed and return;
//   - an optional XML declaration, comments, one DOCTYPE without an internal subset, then one
//     value, bare or inside one <plist> element (the only element with attributes);
//   - no markup inside what is skipped (declaration, DOCTYPE, comments, whose text may not
//     even hold '<', '>' or "--"; attribute values, which hold no '<' or '&'), and quotes there
//     that pair up (an even number of '"' in the declaration and the DOCTYPE, no '"' or '>'
//     inside a value in single quotes), so that no parser reading their ends differently, as
//     the parsing library does by skipping from a '"' to the next, can find other elements;
//   - the elements dict, array, key, string, integer, real, date, data, true and false, each
//     closed by its own end tag; true and false always, and an empty string, data, dict or
//     array also, in the <x/> form; dictionaries as key/value pairs;
//   - in key and string text only, the five named entities, numeric references to Unicode
//     scalar values other than NUL in at most 7 decimal or 6 hexadecimal digits, comments and
//     CDATA sections;
//   - integers, reals, dates and data in the forms XMLPropertyListScalars reads;
//   - nesting and the value count within PropertyListLimits.
// The walk recurses once per nesting level, so the depth limit bounds its stack too.
//
// Values read as the parsing library has always read them (PropertyListCodec's
// readThroughLibrary keeps its reading for the fuzzer and the tests to check this against):
// the scalars as XMLPropertyListScalars says, text with its references replaced and its
// CDATA sections as they stand, and a key stored twice keeping its last value.
#include <optional>
#include <string_view>

#include "PropertyList.h"

namespace platform {

class XMLPropertyListReader {
public:
    static std::optional<PropertyList> read(std::string_view bytes);
    // Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF) without NUL;
    // unless `allowControls`, also without control characters other than tab, LF and CR,
    // which an XML document cannot carry.
    static bool isCleanText(std::string_view text, bool allowControls = false);
};

} // namespace platform
