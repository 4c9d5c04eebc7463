#pragma once
// Shows property lists in failure messages as their XML text.
#include <ostream>

#include <foundation/PropertyListCodec.h>

namespace platform {
inline void PrintTo(const PropertyList& v, std::ostream* os)
{
    *os << PropertyListCodec::write(v, PropertyListCodec::Format::XML).valueOr("<unprintable property list>");
}
inline void PrintTo(PropertyListCodec::Format f, std::ostream* os) { *os << (f == PropertyListCodec::Format::XML ? "XML" : "binary"); }
} // namespace platform
