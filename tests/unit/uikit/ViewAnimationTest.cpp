/*
 * Each test changes a view's properties inside an animation block, moves the run loop's clock to a
 * chosen moment, and compares what the view presents then with what its model holds. The model
 * takes the new value as soon as the block runs, while the presented value gets there as the clock
 * advances. Time moves only through runUntil, so the expected values and completion times can be
 * worked out by hand.
 */
#include <vector>

#include <runtime/MessageSend.h>
#include <uikit/UIView.h>

#include "ProcessFixture.h"

namespace {

using ViewAnimation = ProcessTest;

struct CurveCase {
    const char* name;
    uint64_t option;
    double at25, at50, at75; // the curve's Bézier value at a quarter, half, three quarters
};

TEST_F(ViewAnimation, PresentedAlphaFollowsEachCurvesBezier)
{
    // Ease-in and ease-out mirror each other: 0.093465 at a quarter and 0.906535 at three quarters
    // add up to 1. Ease-in-out mirrors itself, which puts its midpoint at 0.5.
    const CurveCase cases[] = {
        {"ease-in", UIViewAnimationOptionCurveEaseIn, 0.093465, 0.315357, 0.621862},
        {"ease-out", UIViewAnimationOptionCurveEaseOut, 0.378138, 0.684643, 0.906535},
        {"ease-in-out", UIViewAnimationOptionCurveEaseInOut, 0.129162, 0.5, 0.870838},
    };
    // The cases share one clock that never goes back, so each case measures from where the last
    // one ended: 0, 1, then 2 seconds.
    double t0 = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = rt::create<UIView>();
        v->setAlpha(0);
        UIView::animate(1.0, 0, c.option, [&] { v->setAlpha(1); });
        EXPECT_DOUBLE_EQ(v->alpha(), 1); // the model changes at once
        EXPECT_DOUBLE_EQ(v->presentedAlpha(), 0);
        runUntil(t0 + 0.25);
        EXPECT_NEAR(v->presentedAlpha(), c.at25, 1e-4);
        runUntil(t0 + 0.5);
        EXPECT_NEAR(v->presentedAlpha(), c.at50, 1e-4);
        runUntil(t0 + 0.75);
        EXPECT_NEAR(v->presentedAlpha(), c.at75, 1e-4);
        runUntil(t0 + 1.0);
        EXPECT_DOUBLE_EQ(v->presentedAlpha(), 1);
        EXPECT_FALSE(v->isAnimating());
        t0 += 1.0;
    }
}

TEST_F(ViewAnimation, DelayHoldsThePresentedValueAndCompletionRunsAtDelayPlusDuration)
{
    auto v = rt::create<UIView>();
    v->setFrame(CGRectMake(0, 0, 10, 10));
    // No completion can run at a negative time, so -1 stands for not yet called.
    double completedAt = -1;
    // The centre starts at x 5, the middle of the 10-point frame. The move waits 0.6 s and lasts
    // 0.4 s, so at 0.8 s it is halfway: 5 + 100 / 2 = 55.
    UIView::animate(0.4, 0.6, UIViewAnimationOptionCurveLinear, [&] { v->setCenter(CGPointMake(105, 5)); },
                    [&](bool finished) {
                        EXPECT_TRUE(finished);
                        completedAt = now();
                    });
    runUntil(0.59);
    EXPECT_DOUBLE_EQ(v->presentedCenter().x, 5);
    EXPECT_DOUBLE_EQ(v->center().x, 105);
    runUntil(0.8);
    EXPECT_NEAR(v->presentedCenter().x, 55, 1e-6);
    EXPECT_LT(completedAt, 0);
    // Runs well past the end, so that a completion stamped with the end of the run would read 2
    // and not 1.0.
    runUntil(2);
    EXPECT_DOUBLE_EQ(completedAt, 1.0);
}

TEST_F(ViewAnimation, SecondAnimationStartsFromThePresentedValueAndKeepsTheFirstsCompletion)
{
    auto v = rt::create<UIView>();
    std::vector<std::pair<int, double>> completions;
    UIView::animate(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { v->setAlpha(0); },
                    [&](bool) { completions.emplace_back(1, now()); });
    runUntil(0.25);
    ASSERT_NEAR(v->presentedAlpha(), 0.75, 1e-9);
    // The model's alpha is already 0 here. A start from it would show 0.125 at 0.5 s, where a
    // start from the presented 0.75 shows 0.5.
    UIView::animate(0.5, 0, UIViewAnimationOptionCurveLinear, [&] { v->setAlpha(0.25); },
                    [&](bool) { completions.emplace_back(2, now()); });
    EXPECT_NEAR(v->presentedAlpha(), 0.75, 1e-9); // no jump
    runUntil(0.5);
    EXPECT_NEAR(v->presentedAlpha(), 0.5, 1e-9); // halfway from 0.75 to 0.25
    runUntil(2);
    EXPECT_DOUBLE_EQ(v->presentedAlpha(), 0.25);
    // The second animation ends first, at 0.25 + 0.5 = 0.75 s; the replaced one still completes at
    // its own 1.0 s. The size is asserted because the next lines index the vector.
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[0], std::make_pair(2, 0.75));
    EXPECT_EQ(completions[1], std::make_pair(1, 1.0));
}

TEST_F(ViewAnimation, ChangesWithoutAnimationAreShownAtOnce)
{
    auto v = rt::create<UIView>();
    // The inner block overrides the animation around it. The clock does not move in this test, so
    // the values must show without a run-loop turn.
    UIView::animate(1.0, [&] { UIView::performWithoutAnimation([&] { v->setAlpha(0.3); }); });
    EXPECT_DOUBLE_EQ(v->presentedAlpha(), 0.3);
    UIView::animate(0, [&] { v->setAlpha(0.6); }); // zero duration, no delay: no animation
    EXPECT_DOUBLE_EQ(v->presentedAlpha(), 0.6);
    EXPECT_FALSE(v->isAnimating());
}

// A view animated to the alpha it shows keeps showing it; one moving its alpha, or more than
// its alpha, does not hold.
TEST_F(ViewAnimation, AnAnimationToTheAlphaShownHoldsIt)
{
    auto held = rt::create<UIView>(), fading = rt::create<UIView>(), moving = rt::create<UIView>();
    fading->setAlpha(0);
    UIView::animate(1.0, 0, UIViewAnimationOptionCurveEaseOut, [&] {
        held->setAlpha(1);
        fading->setAlpha(0.4);
        moving->setAlpha(1);
        // The alpha change alone would match the held view's; the added move of the centre is what
        // rules out holding.
        moving->setCenter(CGPointMake(10, 10));
    });
    runUntil(0.5);
    EXPECT_TRUE(held->isAnimating());
    EXPECT_TRUE(held->isHoldingAlpha());
    EXPECT_DOUBLE_EQ(held->presentedAlpha(), 1);
    EXPECT_FALSE(fading->isHoldingAlpha());
    EXPECT_TRUE(fading->isAnimatingAlphaOnly());
    EXPECT_FALSE(moving->isHoldingAlpha());
    runUntil(1.0);
    EXPECT_FALSE(held->isHoldingAlpha()); // the animation is over
}

TEST_F(ViewAnimation, PresentedFrameInterpolatesSizeAndScale)
{
    auto v = rt::create<UIView>();
    v->setFrame(CGRectMake(0, 0, 100, 100));
    UIView::animate(1.0, 0, UIViewAnimationOptionCurveLinear, [&] {
        // Set while the transform is still the identity, so the frame gives a plain 200 x 100 size
        // and moves the centre from (50, 50) to (100, 50).
        v->setFrame(CGRectMake(0, 0, 200, 100));
        v->setTransform(CGAffineTransformMakeScale(2, 2));
    });
    runUntil(0.5);
    CGRect f = v->presentedFrame(); // size 150 x 100 at scale 1.5, about the centre (75, 50)
    EXPECT_NEAR(f.size.width, 225, 1e-9);
    EXPECT_NEAR(f.size.height, 150, 1e-9);
    EXPECT_NEAR(f.origin.x, 75 - 112.5, 1e-9);
}

} // namespace
