/*
 * Checks the ring's numbers without drawing: radius, centre, sweep angle and the point where the
 * arc ends, plus setters called through the runtime. The expected values follow from the frame
 * size and the stroke widths, so each test sets those before reading a result.
 */
#include <cmath>
#include <numbers>

#include <progress/CircularProgressView.h>
#include <runtime/MessageSend.h>

#include "tests/unit/uikit/ProcessFixture.h"

namespace {

using RingGeometry = ProcessTest;

TEST_F(RingGeometry, RadiusIsHalfTheSmallerSideLessHalfTheWidestStroke)
{
    struct Case {
        double w, h, track, progress, caps, radius;
    };
    // The radius is (smaller side - widest stroke) / 2. For 100 x 60 with widths 10, 4 and 12 that
    // is (60 - 12) / 2 = 24. For 4 x 4 with width 10 it would be -3, and 0 is expected.
    const Case cases[] = {
        {20, 20, 3, 3, 0, 8.5},      // the nightstand's small ring
        {100, 60, 10, 4, 12, 24},    // caps are the widest
        {60, 100, 2, 14, 0, 23},     // progress is the widest; the width is the smaller side
        {4, 4, 10, 10, 0, 0},        // too small: never negative
    };
    for (const auto& c : cases) {
        auto ring = rt::create<CircularProgressView>();
        // The origin is off zero so that a centre computed in the parent's coordinates would fail
        // the check below.
        ring->setFrame(CGRectMake(7, 9, c.w, c.h));
        ring->setTrackWidth(c.track);
        ring->setProgressWidth(c.progress);
        ring->setRoundedCornersWidth(c.caps);
        EXPECT_DOUBLE_EQ(ring->radius(), c.radius) << c.w << "x" << c.h;
        EXPECT_EQ(ring->ringCenter(), CGPointMake(c.w / 2, c.h / 2)); // in its own coordinates
    }
}

TEST_F(RingGeometry, SweepRunsClockwiseFromTwelveAndBackwardsWhenNegative)
{
    auto ring = rt::create<CircularProgressView>();
    ring->setFrame(CGRectMake(0, 0, 100, 100));
    ring->setTrackWidth(10);
    ring->setProgressWidth(10);
    ring->setRoundedCornersWidth(0); // radius 45 about (50, 50)
    struct Case {
        double progress;
        double x, y; // where the arc ends
    };
    // Progress 0 and 1 end at the same point, so only the sweep check, 0 against a full turn,
    // tells them apart.
    const Case cases[] = {
        {0, 50, 5}, {0.25, 95, 50}, {0.5, 50, 95}, {-0.25, 5, 50}, {1, 50, 5},
    };
    for (const auto& c : cases) {
        ring->setProgress(c.progress);
        EXPECT_DOUBLE_EQ(ring->sweepAngle(), c.progress * 2 * std::numbers::pi);
        CGPoint end = ring->arcEnd();
        // Sine and cosine of multiples of pi leave tiny rounding errors, hence the tolerance.
        EXPECT_NEAR(end.x, c.x, 1e-9) << c.progress;
        EXPECT_NEAR(end.y, c.y, 1e-9) << c.progress;
    }
}

TEST_F(RingGeometry, NilColoursReadAsClearAndWidthsTravelThroughTheRunTime)
{
    auto ring = rt::create<CircularProgressView>();
    rt::send<void>(ring.get(), DW_SEL("setTrackWidth:"), 3.0);
    rt::send<void>(ring.get(), DW_SEL("setRoundedCornersWidth:"), 0.0);
    // The cast gives the null the type of an object argument.
    rt::send<void>(ring.get(), DW_SEL("setProgressColor:"), static_cast<id>(nullptr));
    EXPECT_DOUBLE_EQ(ring->trackWidth(), 3);
    EXPECT_DOUBLE_EQ(ring->roundedCornersWidth(), 0);
    EXPECT_TRUE(ring->progressColor()->isEqual(UIColor::clearColor().get()));
}

} // namespace
