#pragma once
// Base64: bytes as standard base64 text (RFC 4648 alphabet, "=" padding, no line breaks), as
// a data URL of an image wants it.
#include <string>
#include <string_view>

namespace sim::serve {

class Base64 {
public:
    static std::string encode(std::string_view bytes);
};

} // namespace sim::serve
