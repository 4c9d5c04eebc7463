#pragma once
// AnimatedValue<T>: a property with a model value (set at once) and a presented value that
// follows the latest animation: from the presented value at the moment the animation was
// made, held through its delay, then along its curve to the model value. A plain set (no
// animation running) drops the animation, so the presented value equals the model at once.
#include <cstdint>
#include <optional>

#include "CGGeometry.h"
#include "TimingCurve.h"

namespace uikit {

template <class T>
T lerp(const T& a, const T& b, double p);

template <>
inline double lerp(const double& a, const double& b, double p) { return a + (b - a) * p; }
template <>
inline CGPoint lerp(const CGPoint& a, const CGPoint& b, double p) { return {lerp(a.x, b.x, p), lerp(a.y, b.y, p)}; }
template <>
inline CGSize lerp(const CGSize& a, const CGSize& b, double p) { return {lerp(a.width, b.width, p), lerp(a.height, b.height, p)}; }
template <>
inline CGAffineTransform lerp(const CGAffineTransform& a, const CGAffineTransform& b, double p)
{
    return {lerp(a.a, b.a, p), lerp(a.b, b.b, p), lerp(a.c, b.c, p), lerp(a.d, b.d, p), lerp(a.tx, b.tx, p), lerp(a.ty, b.ty, p)};
}

struct AnimationTiming {
    int64_t start = 0; // after the delay
    int64_t duration = 0;
    TimingCurve curve;
};

template <class T>
class AnimatedValue {
public:
    AnimatedValue() = default;
    explicit AnimatedValue(T v) : m_model(v) {}

    const T& model() const { return m_model; }
    T presented(int64_t now) const
    {
        if (!m_segment)
            return m_model;
        const auto& s = *m_segment;
        if (now >= s.timing.start + s.timing.duration)
            return m_model;
        if (now <= s.timing.start || s.timing.duration <= 0)
            return now < s.timing.start + s.timing.duration ? s.from : m_model;
        double t = static_cast<double>(now - s.timing.start) / static_cast<double>(s.timing.duration);
        return lerp(s.from, m_model, s.timing.curve.value(t));
    }
    bool isAnimating(int64_t now) const { return m_segment && now < m_segment->timing.start + m_segment->timing.duration; }
    // Animating from the model value to itself: the presented value stays the model's (a step
    // between two equal values is that value, whatever the curve).
    bool isHolding(int64_t now) const { return isAnimating(now) && m_segment->from == m_model; }

    void set(T v) { m_model = v; m_segment.reset(); }
    void animate(T v, int64_t now, const AnimationTiming& timing)
    {
        T from = presented(now);
        m_model = v;
        m_segment = Segment{from, timing};
    }

private:
    struct Segment {
        T from;
        AnimationTiming timing;
    };
    T m_model{};
    std::optional<Segment> m_segment;
};

} // namespace uikit
