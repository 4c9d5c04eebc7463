/*
 * Maps linear progress to eased progress. The constructor stores two control points for a cubic
 * from (0, 0) to (1, 1), and value() finds the parameter s whose x equals t, then answers y at
 * that s.
 */
#include "TimingCurve.h"

#include <algorithm>
#include <cmath>

TimingCurve::TimingCurve(Kind k) : m_kind(k)
{
    switch (k) {
    case Kind::EaseIn: m_x1 = 0.42, m_y1 = 0, m_x2 = 1, m_y2 = 1; break;
    case Kind::EaseOut: m_x1 = 0, m_y1 = 0, m_x2 = 0.58, m_y2 = 1; break;
    case Kind::Linear: m_x1 = 0, m_y1 = 0, m_x2 = 1, m_y2 = 1; break;
    case Kind::EaseInOut: m_x1 = 0.42, m_y1 = 0, m_x2 = 0.58, m_y2 = 1; break;
    }
}

TimingCurve TimingCurve::fromOptions(uint64_t options)
{
    // Bits 16 to 19 hold the curve: 2 << 16 gives 2, ease-out. 0 and values above 3 give
    // ease-in-out.
    switch ((options >> 16) & 0xF) {
    case 1: return TimingCurve(Kind::EaseIn);
    case 2: return TimingCurve(Kind::EaseOut);
    case 3: return TimingCurve(Kind::Linear);
    default: return TimingCurve(Kind::EaseInOut);
    }
}

double TimingCurve::value(double t) const
{
    // Written as a negation so that NaN answers 0 too.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    if (m_kind == Kind::Linear)
        return t;
    auto bez = [](double p1, double p2, double s) { return ((1 - 3 * p2 + 3 * p1) * s + (3 * p2 - 6 * p1)) * s * s + 3 * p1 * s; };
    auto dbez = [](double p1, double p2, double s) { return 3 * (1 - 3 * p2 + 3 * p1) * s * s + 2 * (3 * p2 - 6 * p1) * s + 3 * p1; };
    // Solve x(s) = t for the curve parameter s: Newton first, bisection when the slope is flat.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        double x = bez(m_x1, m_x2, s) - t;
        if (std::fabs(x) < 1e-9)
            return bez(m_y1, m_y2, s);
        double d = dbez(m_x1, m_x2, s);
        // An ease-out curve has slope 0 at s = 0, where x / d would blow up.
        if (std::fabs(d) < 1e-6)
            break;
        s -= x / d;
    }
    // x never falls as s grows, so halving [0, 1] closes in on the root.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        double x = bez(m_x1, m_x2, s);
        if (std::fabs(x - t) < 1e-9)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bez(m_y1, m_y2, std::clamp(s, 0.0, 1.0));
}
