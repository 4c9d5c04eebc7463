#pragma once
// PropertyListCodec: property lists to and from their XML and binary encodings. Reading
// detects the encoding, and hands bytes to the parsing library only once the matching
// validator has accepted them, so a hostile input can neither crash, hang, exhaust the stack
// nor leak; anything refused or unparsable fails with EILSEQ. Writing refuses values
// that would not read back: nesting or size past PropertyListLimits, a NUL inside a string or
// a key, a date outside the years the library keeps (about 1933 to 2068).
//
// Values read as they were stored, with the exceptions the encodings and the library force:
// an integer above the signed 64-bit range is refused, a date keeps whole seconds (fractions
// are cut toward zero), and XML writes a negative zero as plain zero.
#include <string>
#include <string_view>

#include "PropertyList.h"
#include "Result.h"

namespace platform {

class PropertyListCodec {
public:
    enum class Format { XML, Binary };

    // The encoding the bytes claim: binary when they begin with the binary signature.
    static Format formatOf(std::string_view bytes);

    // Fails with EILSEQ ("not a property list") on bytes it refuses or cannot parse.
    [[nodiscard]] static Result<PropertyList> read(std::string_view bytes);
    // Fails with EINVAL ("the value cannot be stored in a property list").
    [[nodiscard]] static Result<std::string> write(const PropertyList& value, Format format);
};

} // namespace platform
