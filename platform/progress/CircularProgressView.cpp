/*
 * Draws the ring with cairo and animates its progress from display links on the main run loop.
 * Each animated setProgress moves its own Animation into a link's callback, which writes
 * m_progress on each tick and invalidates the link once the target is reached. The callbacks and
 * the setters share m_progress and m_running without a lock, so calls belong on the main thread.
 * Geometry is worked out from the bounds and widths on each call.
 */
#include "CircularProgressView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <foundation/RunLoop.h>
#include <uikit/CADisplayLink.h>

namespace {

// The setters pass through here, so the colour members are never null and drawInto can dereference
// them unchecked.
rt::Ref<UIColor> orClear(UIColor* c) { return c ? rt::Ref<UIColor>(c) : UIColor::clearColor(); }

void setSource(cairo_t* cr, const UIColor* c)
{
    cairo_set_source_rgba(cr, c->red, c->green, c->blue, c->alpha);
}

} // namespace

struct CircularProgressView::Animation {
    rt::Ref<CircularProgressView> view; // kept alive until the animation ends
    double from;
    double to;
    CircularProgressTiming timing;
    int64_t begins; // run-loop nanoseconds at which the delay ends
    int64_t duration;

    // True once the animation has written its target.
    bool step(int64_t now)
    {
        if (now < begins)
            return false;
        // A zero duration gives t = 1 without dividing, so the target is written on the first tick
        // at or after begins. With a duration of 2 s, a tick 0.5 s after the delay gives t = 0.25.
        double t = duration > 0 ? static_cast<double>(now - begins) / static_cast<double>(duration) : 1.0;
        if (t >= 1) {
            view->m_progress = to;
            return true;
        }
        view->m_progress = from + ease(timing, t) * (to - from);
        return false;
    }
};

CircularProgressView::CircularProgressView()
    : m_fillColor(UIColor::clearColor()), m_trackColor(UIColor::colorWithWhite(0.85, 1)),
      m_progressColor(UIColor::colorWithRed(0, 122.0 / 255, 1, 1))
{
}

void CircularProgressView::setFillColor(UIColor* c) { m_fillColor = orClear(c); }
void CircularProgressView::setTrackColor(UIColor* c) { m_trackColor = orClear(c); }
void CircularProgressView::setProgressColor(UIColor* c) { m_progressColor = orClear(c); }

double CircularProgressView::ease(CircularProgressTiming timing, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (timing) {
    case CircularProgressTimingEaseIn: return t * t;
    case CircularProgressTimingEaseOut: return 1 - (1 - t) * (1 - t);
    // The two halves meet at p = 0.5: t = 0.25 gives 2 × 0.0625 = 0.125, and t = 0.75 gives 1 −
    // 0.125 = 0.875.
    case CircularProgressTimingEaseInOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    default: return t;
    }
}

void CircularProgressView::setProgress(double target, CircularProgressTiming timing, double duration, double delay)
{
    int64_t now = platform::RunLoop::main().nowNanos();
    // Infinite or NaN times count as 0 and negative ones are raised to 0 before they become
    // integer nanoseconds.
    Animation a{rt::Ref<CircularProgressView>(this), m_progress, target, timing,
                now + platform::nanos(std::isfinite(delay) ? std::max(0.0, delay) : 0.0),
                platform::nanos(std::isfinite(duration) ? std::max(0.0, duration) : 0.0)};
    ++m_running;
    // Subscribed at once, not when the delay ends, so that animations tick in the order of
    // the calls that made them whatever their delays.
    auto link = CADisplayLink::displayLink([a = std::move(a)](CADisplayLink* l) mutable {
        if (!a.step(l->timestampNanos()))
            return;
        // The count drops once per animation, and the captured state is not touched after
        // invalidate, so nothing here relies on the callback outliving its link.
        --a.view->m_running;
        l->invalidate();
    });
    link->addToMainRunLoop();
}

CGPoint CircularProgressView::ringCenter() const
{
    CGRect b = bounds();
    return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
}

double CircularProgressView::radius() const
{
    CGRect b = bounds();
    double widest = std::max({m_trackWidth, m_progressWidth, m_capWidth});
    // A stroke reaches half its width to either side of the circle: bounds of 100 × 60 with widths
    // 4, 4 and 10 give 30 − 5 = 25. The floor at 0 covers bounds smaller than the widest stroke.
    return std::max(0.0, std::min(b.width(), b.height()) / 2 - widest / 2);
}

double CircularProgressView::sweepAngle() const { return m_progress * 2 * std::numbers::pi; }

CGPoint CircularProgressView::arcEnd() const
{
    CGPoint c = ringCenter();
    double r = radius(), a = kStartAngle + sweepAngle();
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

void CircularProgressView::drawInto(cairo_t* cr) const
{
    double r = radius();
    if (!cr || !(r > 0))
        return;
    CGPoint c = ringCenter();
    constexpr double kFull = 2 * std::numbers::pi;
    cairo_save(cr);
    // cairo_save does not cover the current path, so one left by the caller is cleared here;
    // otherwise the first arc would be joined to it by a line.
    cairo_new_path(cr);

    if (m_fillColor->alpha > 0) {
        cairo_arc(cr, c.x, c.y, r, 0, kFull);
        setSource(cr, m_fillColor.get());
        cairo_fill(cr);
    }
    if (m_trackWidth > 0 && m_trackColor->alpha > 0) {
        cairo_arc(cr, c.x, c.y, r, 0, kFull);
        cairo_set_line_width(cr, m_trackWidth);
        setSource(cr, m_trackColor.get());
        cairo_stroke(cr);
    }
    double sweep = sweepAngle();
    if (sweep != 0 && std::isfinite(sweep) && m_progressWidth > 0) {
        double end = kStartAngle + sweep;
        // cairo_arc raises an end angle that lies below the start by 2π, so a progress of −0.25
        // drawn with it would cover three quarters clockwise. cairo_arc_negative draws the
        // intended quarter the other way.
        if (sweep > 0)
            cairo_arc(cr, c.x, c.y, r, kStartAngle, end);
        else
            cairo_arc_negative(cr, c.x, c.y, r, kStartAngle, end);
        cairo_set_line_width(cr, m_progressWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        setSource(cr, m_progressColor.get());
        cairo_stroke(cr);
        if (m_capWidth > 0) {
            // The progress colour is still the source, and the stroke and each fill clear the
            // path, so each cap is filled as a separate disc.
            for (double angle : {kStartAngle, end}) {
                cairo_arc(cr, c.x + r * std::cos(angle), c.y + r * std::sin(angle), m_capWidth / 2, 0, kFull);
                cairo_fill(cr);
            }
        }
    }
    cairo_restore(cr);
}

Class CircularProgressView::class_()
{
    return rt::ClassBuilder::subclass<CircularProgressView, UIView>("CircularProgressView", [](rt::ClassBuilder& b) {
        b.method("setProgress:", +[](id self, SEL, double p) { static_cast<CircularProgressView*>(self)->setProgress(p); });
        b.method("setProgress:timing:duration:delay:", +[](id self, SEL, double p, long timing, double duration, double delay) {
            static_cast<CircularProgressView*>(self)->setProgress(p, timing, duration, delay);
        });
        b.member<&CircularProgressView::progress>("progress");
        b.member<&CircularProgressView::trackWidth>("trackWidth");
        b.member<&CircularProgressView::setTrackWidth>("setTrackWidth:");
        b.member<&CircularProgressView::progressWidth>("progressWidth");
        b.member<&CircularProgressView::setProgressWidth>("setProgressWidth:");
        b.member<&CircularProgressView::roundedCornersWidth>("roundedCornersWidth");
        b.member<&CircularProgressView::setRoundedCornersWidth>("setRoundedCornersWidth:");
        b.member<&CircularProgressView::fillColor>("fillColor");
        b.member<&CircularProgressView::setFillColor>("setFillColor:");
        b.member<&CircularProgressView::trackColor>("trackColor");
        b.member<&CircularProgressView::setTrackColor>("setTrackColor:");
        b.member<&CircularProgressView::progressColor>("progressColor");
        b.member<&CircularProgressView::setProgressColor>("setProgressColor:");
    });
}
