#pragma once
// TimingCurve: the platform's animation curves as cubic Bézier easing functions of progress:
// ease-in (0.42, 0, 1, 1), ease-out (0, 0, 0.58, 1), ease-in-out (0.42, 0, 0.58, 1), linear.
// value(t) answers eased progress for linear time progress t in [0, 1].
#include <cstdint>

enum UIViewAnimationOptions : uint64_t {
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};

class TimingCurve {
public:
    enum class Kind { EaseInOut, EaseIn, EaseOut, Linear };
    explicit TimingCurve(Kind k = Kind::EaseInOut);
    static TimingCurve fromOptions(uint64_t options);
    double value(double t) const;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
    double m_x1, m_y1, m_x2, m_y2;
};
