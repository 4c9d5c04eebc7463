#pragma once
// BinaryPropertyListValidator: decides whether bytes are a binary property list that the
// parsing library can be given without risk. It walks the whole structure itself, touching no
// byte outside the input and allocating in proportion to the object count:
//   - the header, the trailer and its field sizes, the offset table inside the file;
//   - every object: a known marker, its length and contents inside the object area, strings
//     that are clean ASCII or well-formed UTF-16 without NUL, dates the library can hold;
//   - every reference in range, dictionary keys that are strings, no reference cycle;
//   - nesting and the size of the decoded tree within PropertyListLimits (an object reached
//     through several references is counted once per reference, as it will be decoded).
// Kinds this system never stores (null, fill, UIDs, sets, 128-bit integers) are refused.
#include <string_view>

namespace platform {

class BinaryPropertyListValidator {
public:
    static bool isSafe(std::string_view bytes);
};

} // namespace platform
