#pragma once
// CircularProgressView: a ring showing a progress value, 1.0 being the full circle. In its
// bounds it draws, in this order: a disc in the fill colour, the full circle stroked in the
// track colour at the track width, and the progress arc stroked in the progress colour at the
// progress width, starting at 12 o'clock and running clockwise on screen through
// progress × 360° (counter-clockwise for a negative progress). The circle is centred in the
// bounds with a radius of half the smaller side less half the widest of the three widths, so
// every stroke stays inside the bounds. With an end-cap width of 0 the arc's ends are cut
// flat; otherwise a round cap of that diameter sits on each end.
//
// Progress is never clamped. setProgress writes at once and leaves running animations alone.
// An animated change starts from the progress at the moment of the call, writes nothing
// until its delay has passed, then on every display refresh writes start + p(t) × (target −
// start) with t the time since the delay ended over the duration, and on reaching t = 1
// writes the target and ends. Animations never cancel each other: each keeps writing until
// it ends, and within one refresh they write in the order they were started, so the later
// one's value is the one shown. A running animation keeps the view alive.
#include <cairo.h>

#include <uikit/UIView.h>

using CircularProgressTiming = long;
inline constexpr CircularProgressTiming CircularProgressTimingLinear = 0;
inline constexpr CircularProgressTiming CircularProgressTimingEaseIn = 1;    // p = t²
inline constexpr CircularProgressTiming CircularProgressTimingEaseOut = 2;   // p = 1 − (1 − t)²
inline constexpr CircularProgressTiming CircularProgressTimingEaseInOut = 3; // quadratic in, then out

class CircularProgressView : public UIView {
protected:
    friend struct rt::Factory;
    CircularProgressView();

public:
    static Class class_();

    double progress() const { return m_progress; }
    void setProgress(double progress) { m_progress = progress; }
    // setProgress:timing:duration:delay:, durations and delay in seconds. Unknown timings
    // read as linear.
    void setProgress(double target, CircularProgressTiming timing, double duration, double delay);
    // Eased progress p for linear time progress t in [0, 1].
    static double ease(CircularProgressTiming timing, double t);
    // Animations started and not yet ended.
    size_t runningAnimations() const { return m_running; }

    double trackWidth() const { return m_trackWidth; }
    void setTrackWidth(double w) { m_trackWidth = w; }
    double progressWidth() const { return m_progressWidth; }
    void setProgressWidth(double w) { m_progressWidth = w; }
    double roundedCornersWidth() const { return m_capWidth; }
    void setRoundedCornersWidth(double w) { m_capWidth = w; }

    // A nil colour reads as clear.
    UIColor* fillColor() const { return m_fillColor.get(); }
    void setFillColor(UIColor* c);
    UIColor* trackColor() const { return m_trackColor.get(); }
    void setTrackColor(UIColor* c);
    UIColor* progressColor() const { return m_progressColor.get(); }
    void setProgressColor(UIColor* c);

    // The ring's geometry in the view's own (bounds) coordinates, in points. Angles are in
    // radians, measured clockwise on screen from 3 o'clock (cairo's convention).
    static constexpr double kStartAngle = -1.5707963267948966; // 12 o'clock
    CGPoint ringCenter() const;
    double radius() const; // never negative
    double sweepAngle() const; // progress × 2π; negative runs counter-clockwise
    // The point where the progress arc ends.
    CGPoint arcEnd() const;

    // Draws the ring into `cr`, whose user space is this view's bounds coordinates in points.
    void drawInto(cairo_t* cr) const;

private:
    struct Animation;
    double m_progress = 0;
    double m_trackWidth = 4;
    double m_progressWidth = 4;
    double m_capWidth = 4;
    rt::Ref<UIColor> m_fillColor;
    rt::Ref<UIColor> m_trackColor;
    rt::Ref<UIColor> m_progressColor;
    size_t m_running = 0;
};
