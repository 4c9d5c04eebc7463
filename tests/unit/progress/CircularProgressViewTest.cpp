/*
 * Checks how the ring's progress moves over time on a controlled run loop. Setting progress
 * directly takes effect at once and schedules nothing, while a timed call starts an animation that
 * writes progress at display refreshes once its delay has passed. Several animations can run
 * together and overwrite one another's value, so the tests step the loop to chosen times and read
 * which write came last. They also check that refreshes stop and the view is released when the
 * animations finish.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <progress/CircularProgressView.h>
#include <runtime/MessageSend.h>
#include <uikit/CADisplayLink.h>

#include "tests/unit/uikit/ProcessFixture.h"

namespace {

// One display refresh at 60 per second, used to step just past a chosen moment.
constexpr double kFrame = 1.0 / 60;

class Ring : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        ring = rt::create<CircularProgressView>();
        ring->setFrame(CGRectMake(0, 0, 100, 100));
    }
    void TearDown() override
    {
        ring = nullptr; // before the process ends
        ProcessTest::TearDown();
    }
    // The progress after every display refresh up to `until`, with the refresh's time.
    std::vector<std::pair<double, double>> sample(double until)
    {
        std::vector<std::pair<double, double>> out;
        // Times come from the frame index and not from adding up intervals, so no rounding error
        // builds up. A refresh falling exactly on `until` is included.
        for (int64_t k = CADisplayLink::frameAfter(loop().nowNanos()); CADisplayLink::frameTime(k) <= platform::nanos(until); ++k) {
            loop().runUntil(CADisplayLink::frameTime(k));
            out.emplace_back(now(), ring->progress());
        }
        return out;
    }
    rt::Ref<CircularProgressView> ring;
};

TEST_F(Ring, ProgressIsSetAtOnceThroughTheRunTime)
{
    rt::send<void>(ring.get(), DW_SEL("setProgress:"), 0.8);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.8);
    EXPECT_EQ(loop().pendingCount(), 0u); // nothing to animate, nothing scheduled
}

TEST_F(Ring, EaseOutTimelineEmptyThroughTheDelayThenFillsToTheTarget)
{
    ring->setProgress(0);
    rt::send<void>(ring.get(), DW_SEL("setProgress:timing:duration:delay:"), 0.6, CircularProgressTimingEaseOut, 0.5, 0.4);
    EXPECT_DOUBLE_EQ(ring->progress(), 0);
    double previous = 0;
    int moving = 0;
    for (auto [t, p] : sample(1.2)) {
        // Refreshes land right on both boundaries (0.4 s is the 24th, 0.9 s the 54th), so the
        // small margins keep rounding from putting them in the wrong branch.
        if (t <= 0.4 + 1e-9) {
            EXPECT_EQ(p, 0) << "at " << t;
        } else if (t < 0.9 - 1e-9) {
            double x = (t - 0.4) / 0.5;
            // Ease-out is 1 - (1 - x)². At 0.65 s x is 0.5, which gives 0.6 * 0.75 = 0.45.
            EXPECT_NEAR(p, 0.6 * (1 - (1 - x) * (1 - x)), 1e-9) << "at " << t;
            EXPECT_GT(p, previous) << "at " << t;
            // Ease-out: each refresh adds less than the one before.
            ++moving;
        } else {
            EXPECT_DOUBLE_EQ(p, 0.6) << "at " << t;
        }
        previous = p;
    }
    // Refreshes 25 to 53.
    EXPECT_EQ(moving, 29); // the refreshes strictly between 0.4 s and 0.9 s
    EXPECT_NEAR(ring->sweepAngle() * 180 / std::numbers::pi, 216, 1e-9);
}

TEST_F(Ring, EaseOutSlowsDown)
{
    ring->setProgress(1, CircularProgressTimingEaseOut, 0.5, 0);
    auto s = sample(0.5);
    ASSERT_GT(s.size(), 3u);
    // Infinity lets the first step pass, as it has no earlier step to be smaller than.
    double lastStep = std::numeric_limits<double>::infinity();
    double last = 0;
    for (auto [t, p] : s) {
        double step = p - last;
        EXPECT_LT(step, lastStep + 1e-12) << "at " << t;
        lastStep = step;
        last = p;
    }
}

TEST_F(Ring, SetProgressDoesNotStopARunningAnimation)
{
    ring->setProgress(1, CircularProgressTimingLinear, 1.0, 0);
    runUntil(0.5);
    ring->setProgress(0.1);
    // The direct value holds only until the next refresh, when the running animation writes its
    // own again.
    EXPECT_DOUBLE_EQ(ring->progress(), 0.1);
    runUntil(0.5 + kFrame);
    EXPECT_GT(ring->progress(), 0.5); // the animation wrote over it at the next refresh
    runUntil(2);
    EXPECT_DOUBLE_EQ(ring->progress(), 1);
}

TEST_F(Ring, SecondAnimationWhileTheFirstRunsBothWriteUntilEachEnds)
{
    // As the charging glyph does twice: empty at once, then animate to the level.
    ring->setProgress(0);
    // This one writes from 0.4 s to 0.9 s. The second, started at 0.6 s with the same delay,
    // writes from 1.0 s to 1.5 s, so between 0.9 s and 1.0 s nothing writes and the first target
    // stays.
    ring->setProgress(0.6, CircularProgressTimingEaseOut, 0.5, 0.4);
    runUntil(0.6);
    double mid = ring->progress();
    ASSERT_GT(mid, 0);
    ring->setProgress(0);
    ring->setProgress(0.9, CircularProgressTimingEaseOut, 0.5, 0.4); // starts from 0, writes from 1.0 s
    EXPECT_EQ(ring->runningAnimations(), 2u);
    runUntil(0.6 + kFrame);
    EXPECT_GT(ring->progress(), mid); // the first one is still writing
    runUntil(0.95);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.6); // the first ended; the second is in its delay
    EXPECT_EQ(ring->runningAnimations(), 1u);
    runUntil(1.0 + kFrame);
    EXPECT_LT(ring->progress(), 0.6); // the second writes from its own start value
    runUntil(1.6);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.9);
    EXPECT_EQ(ring->runningAnimations(), 0u);
}

TEST_F(Ring, OverlappingAnimationsWriteInCallOrderSoTheLaterWins)
{
    ring->setProgress(0.2, CircularProgressTimingLinear, 1.0, 0);
    ring->setProgress(0.8, CircularProgressTimingLinear, 1.0, 0);
    runUntil(0.5);
    // At half time the first animation writes 0.1 and the second 0.4 in the same refresh, and the
    // reader sees the second.
    EXPECT_NEAR(ring->progress(), 0.4, 1e-9);
    runUntil(1.0);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.8);
}

TEST_F(Ring, DisplayRefreshesStopWhenTheLastAnimationEnds)
{
    ring->setProgress(1, CircularProgressTimingEaseOut, 0.2, 0.1);
    EXPECT_EQ(CADisplayLink::runningCount(), 1u);
    EXPECT_EQ(loop().pendingCount(), 1u);
    runUntil(0.3);
    EXPECT_DOUBLE_EQ(ring->progress(), 1);
    EXPECT_EQ(CADisplayLink::runningCount(), 0u);
    EXPECT_EQ(loop().pendingCount(), 0u);
    // -1 is the loop's answer when nothing is scheduled.
    EXPECT_EQ(loop().nextDue(), -1);
}

TEST_F(Ring, ZeroDurationWritesTheTargetAtTheFirstRefresh)
{
    ring->setProgress(0.7, CircularProgressTimingEaseOut, 0, 0);
    // Even with no duration and no delay the call itself writes nothing; the target appears with
    // the first refresh.
    EXPECT_DOUBLE_EQ(ring->progress(), 0);
    runUntil(kFrame);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.7);
    EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(Ring, RunningAnimationKeepsTheViewAlive)
{
    rt::Weak<CircularProgressView> weak(ring.get());
    ring->setProgress(1, CircularProgressTimingLinear, 0.5, 0);
    // Drops the test's own reference, so until the animation ends only the animation can be
    // holding the view.
    ring = nullptr;
    EXPECT_TRUE(weak.get());
    runUntil(1);
    EXPECT_FALSE(weak.get());
}

TEST_F(Ring, EaseCurves)
{
    struct Case {
        CircularProgressTiming timing;
        double at25, at50;
    };
    // At 0.25, ease-in gives x² = 0.0625, ease-out 1 - 0.75² = 0.4375, and ease-in-out 2x² = 0.125
    // in its first half.
    const Case cases[] = {
        {CircularProgressTimingLinear, 0.25, 0.5},
        {CircularProgressTimingEaseIn, 0.0625, 0.25},
        {CircularProgressTimingEaseOut, 0.4375, 0.75},
        {CircularProgressTimingEaseInOut, 0.125, 0.5},
        {99, 0.25, 0.5}, // unknown: linear
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timing);
        EXPECT_DOUBLE_EQ(CircularProgressView::ease(c.timing, 0.25), c.at25);
        EXPECT_DOUBLE_EQ(CircularProgressView::ease(c.timing, 0.5), c.at50);
        // The end points are exact for every curve, so an animation starts and ends on its given
        // values whatever the timing.
        EXPECT_DOUBLE_EQ(CircularProgressView::ease(c.timing, 0), 0);
        EXPECT_DOUBLE_EQ(CircularProgressView::ease(c.timing, 1), 1);
    }
}

} // namespace
