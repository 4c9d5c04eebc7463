#pragma once
// SrgbCurve: how much light a panel gives for a stored pixel value. Pixel values are sRGB
// encoded, so the light is not proportional to them: the standard decoding maps v in 0 to 1 to
// v / 12.92 up to 0.04045 and to ((v + 0.055) / 1.055)^2.4 above, 1 being full white. An 8-bit
// channel is looked up in a table of its 256 decoded values, so equal pixels give equal light.
#include <array>
#include <cstdint>

namespace sim::report {

class SrgbCurve {
public:
    // The linear light of an encoded value in 0 to 1.
    static double decode(double encoded);
    // The linear light of an 8-bit channel value.
    static double decode8(uint8_t value) { return table()[value]; }
    static const std::array<double, 256>& table();
};

} // namespace sim::report
