#pragma once
// BinaryPropertyListReader: decodes a binary property list, or refuses it. Nothing is decoded
// before the whole structure has been checked, touching no byte outside the input and
// allocating in proportion to the object count:
//   - the header, the trailer and its field sizes, the offset table inside the file;
//   - every object, reached or not: a known marker, its length and contents inside the object
//     area, strings that are clean ASCII or well-formed UTF-16 without NUL, dates whose
//     seconds fit 32 bits;
//   - every reference in range, dictionary keys that are strings, no reference cycle;
//   - nesting and the size of the decoded value within PropertyListLimits (an object reached
//     through several references is counted once per reference, as it is decoded once per
//     reference into a copy of its own).
// Kinds this system never stores (null, fill, UIDs, sets, 128-bit integers) are refused, and so
// is an empty UTF-16 string where it is reached, which the parsing library has never read.
//
// Values: integers of 1, 2 and 4 bytes are unsigned, of 8 bytes signed; 4-byte reals widen to
// doubles; UTF-16 becomes UTF-8; a date keeps its seconds since 1970 cut toward zero; a key
// stored twice in one dictionary keeps its last value. These are the values the parsing
// library's tree gave for every file it read, which PropertyListCodec::readThroughLibrary
// keeps for the fuzzer and the tests to check this against.
#include <optional>
#include <string_view>

#include "PropertyList.h"

namespace platform {

class BinaryPropertyListReader {
public:
    static std::optional<PropertyList> read(std::string_view bytes);
};

} // namespace platform
