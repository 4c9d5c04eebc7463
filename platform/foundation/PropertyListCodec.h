#pragma once
// PropertyListCodec: property lists to and from their XML and binary encodings. Reading
// detects the encoding and decodes it with the matching reader (BinaryPropertyListReader,
// XMLPropertyListReader), which checks the bytes as it goes, so a hostile input can neither
// crash, hang, exhaust the stack nor leak; anything refused fails with EILSEQ. Writing goes
// through the parsing library and refuses values that would not read back: nesting or size
// past PropertyListLimits, a NUL inside a string or a key, a date outside the years the
// library keeps (about 1933 to 2068).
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

    // Fails with EILSEQ ("not a property list") on bytes it refuses.
    [[nodiscard]] static Result<PropertyList> read(std::string_view bytes);
    // What the parsing library's own tree makes of the bytes that read() takes (EILSEQ where
    // read() refuses them or the library cannot parse them): the way files were read before
    // the readers decoded them, kept only for the fuzzer and the tests to hold read() to it.
    [[nodiscard]] static Result<PropertyList> readThroughLibrary(std::string_view bytes);
    // Fails with EINVAL ("the value cannot be stored in a property list").
    [[nodiscard]] static Result<std::string> write(const PropertyList& value, Format format);
};

} // namespace platform
