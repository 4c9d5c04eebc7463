/*
 * Decodes sRGB values to linear light; table() runs decode() over i / 255 once, on its first call,
 * and later calls share that array.
 */
#include "SrgbCurve.h"

#include <algorithm>
#include <cmath>

namespace sim::report {

double SrgbCurve::decode(double encoded)
{
    // Values outside the range count as black or full white.
    const double v = std::clamp(encoded, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

const std::array<double, 256>& SrgbCurve::table()
{
    static const std::array<double, 256> t = [] {
        std::array<double, 256> out{};
        for (int i = 0; i < 256; ++i)
            out[static_cast<size_t>(i)] = decode(i / 255.0);
        return out;
    }();
    return t;
}

} // namespace sim::report
