/*
 * Checks how views and windows combine into the final picture: small trees are built within 40 ×
 * 40 points, rendered, and probed at single points. The tests that run through several cases put
 * up new windows for each and hide them at its end, so that no case shows in the next one's
 * picture. Flat colours let the expected values be worked out by hand, and a tolerance of 0.01,
 * where given, leaves room for rounding to 255 levels.
 */
#include <cmath>

#include <uikit/UIFont.h>
#include <uikit/UILabel.h>

#include "RenderFixture.h"

namespace {

using Compositing = RenderTest;

TEST_F(Compositing, ViewsThatShowNothingLetWhatIsBeneathShowThrough)
{
    struct Case {
        const char* name;
        double alpha;
        bool hidden;
    };
    // -3 and NaN lie outside the range of an alpha; they have to end as "shows nothing", not as a
    // weight in the mixing. The hidden case keeps alpha 1, so that the flag alone must suppress
    // it.
    const Case cases[] = {{"alpha 0", 0, false}, {"hidden", 1, true}, {"negative alpha", -3, false}, {"NaN alpha", std::nan(""), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* w = window(UIColor::redColor().get());
        auto cover = view(CGRectMake(0, 0, 40, 40), UIColor::colorWithRed(0, 0, 1, 1).get());
        // The child is opaque and not faded itself: (10, 10) would turn green if only the cover's
        // own background were left out. (20, 20) lies outside the child and tests that background
        // alone.
        cover->addSubview(view(CGRectMake(5, 5, 10, 10), UIColor::greenColor().get()).get());
        cover->setAlpha(c.alpha);
        cover->setHidden(c.hidden);
        w->addSubview(cover.get());
        auto s = render();
        EXPECT_RGB_NEAR(at(s, 20, 20), 1, 0, 0, 0.0);
        EXPECT_RGB_NEAR(at(s, 10, 10), 1, 0, 0, 0.0);
        w->setHidden(true);
    }
}

TEST_F(Compositing, AlphaScalesAViewAndAWholeSubtreeAlike)
{
    // A green label at 0.4 over black shows 0.4 green where its glyph is solid; so does the
    // same label inside a container at 0.4.
    for (bool inContainer : {false, true}) {
        SCOPED_TRACE(inContainer ? "container at 0.4" : "label at 0.4");
        UIWindow* w = window(UIColor::blackColor().get());
        auto label = view<UILabel>(CGRectMake(0, 0, 40, 40));
        label->setText("I");
        // Heavy and large, so that the stem of the "I" covers some pixels fully; a thin stem would
        // give only antialiased fractions of the 0.4.
        label->setFont(UIFont::systemFontOfSize(36, UIFontWeightBlack).get());
        label->setTextColor(UIColor::greenColor().get());
        label->setTextAlignment(NSTextAlignmentCenter);
        if (inContainer) {
            auto box = view(CGRectMake(0, 0, 40, 40));
            box->addSubview(label.get());
            box->setAlpha(0.4);
            w->addSubview(box.get());
        } else {
            label->setAlpha(0.4);
            w->addSubview(label.get());
        }
        auto s = render();
        // The highest green of all pixels is taken, so the test doesn't depend on where the glyph
        // lands.
        double greenest = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                Rgba c = at(s, x, y);
                EXPECT_EQ(c.r, 0);
                greenest = std::max(greenest, c.g);
            }
        EXPECT_NEAR(greenest, 0.4, 0.01);
        w->setHidden(true);
    }
}

TEST_F(Compositing, OverlappingSubviewsFadeAsOneLayer)
{
    // Two overlapping opaque squares in a container at 0.5 over white: the overlap shows the
    // upper square at half strength, not the two stacked.
    UIWindow* w = window(UIColor::whiteColor().get());
    auto box = view(CGRectMake(0, 0, 40, 40));
    box->addSubview(view(CGRectMake(0, 0, 30, 30), UIColor::redColor().get()).get());
    box->addSubview(view(CGRectMake(10, 10, 30, 30), UIColor::colorWithRed(0, 0, 1, 1).get()).get());
    box->setAlpha(0.5);
    w->addSubview(box.get());
    auto s = render();
    // Blue covers red inside the box, and half of blue over white is (0.5, 0.5, 1). Fading each
    // square by itself would give (1, 0.5, 0.5) after the red one and then (0.5, 0.25, 0.75).
    EXPECT_RGB_NEAR(at(s, 20, 20), 0.5, 0.5, 1.0, 0.01);
    EXPECT_RGB_NEAR(at(s, 5, 5), 1.0, 0.5, 0.5, 0.01);
}

TEST_F(Compositing, WindowsDrawInLevelOrderAndHiddenOnesNotAtAll)
{
    struct Case {
        const char* name;
        double topAlpha;
        bool topHidden;
        Rgba expected;
    };
    const Case cases[] = {
        {"opaque top window covers", 1, false, {1, 0, 0, 1}},
        {"translucent top window mixes", 0.5, false, {0.5, 0.5, 0, 1}},
        {"hidden top window is skipped", 1, true, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* top = window(UIColor::redColor().get(), 10); // made first, drawn last
        UIWindow* bottom = window(UIColor::greenColor().get(), 5);
        // The fade is set on the window itself: half of its red over the green of the window below
        // gives (0.5, 0.5, 0).
        top->setAlpha(c.topAlpha);
        top->setHidden(c.topHidden);
        auto s = render();
        EXPECT_RGB_NEAR(at(s, 20, 20), c.expected.r, c.expected.g, c.expected.b, 0.01);
        top->setHidden(true);
        bottom->setHidden(true);
    }
}

TEST_F(Compositing, AScreenSizedViewHidesTheWindowsBeneathOnlyWhenNothingOfThemCanShow)
{
    struct Case {
        const char* name;
        double alpha;
        double backgroundAlpha;
        double cornerRadius;
        Rgba middle, corner;
    };
    // Each row after the first changes one property that lets the lower window through. Leaving
    // that window out because of the cover's frame alone would lose the green these rows expect;
    // with radius 10 it shows only at the corners, so (0, 0) is green while the middle stays red.
    const Case cases[] = {
        {"opaque", 1, 1, 0, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"faded", 0.5, 1, 0, {0.5, 0.5, 0, 1}, {0.5, 0.5, 0, 1}},
        {"translucent colour", 1, 0.5, 0, {0.5, 0.5, 0, 1}, {0.5, 0.5, 0, 1}},
        {"rounded", 1, 1, 10, {1, 0, 0, 1}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* below = window(UIColor::greenColor().get(), 1);
        // Clear, so that the cover view alone decides what of the lower window can be seen.
        UIWindow* above = window(UIColor::clearColor().get(), 2);
        auto cover = view(CGRectMake(0, 0, 40, 40), UIColor::colorWithRed(1, 0, 0, c.backgroundAlpha).get());
        cover->setAlpha(c.alpha);
        cover->layer()->setCornerRadius(c.cornerRadius);
        above->addSubview(cover.get());
        auto s = render();
        EXPECT_RGB_NEAR(at(s, 20, 20), c.middle.r, c.middle.g, c.middle.b, 0.01);
        EXPECT_RGB_NEAR(at(s, 0, 0), c.corner.r, c.corner.g, c.corner.b, 0.01);
        below->setHidden(true);
        above->setHidden(true);
    }
}

TEST_F(Compositing, TheScreenShowsPresentedValuesWhileAnimationsRun)
{
    UIWindow* w = window(UIColor::blackColor().get());
    auto v = view(CGRectMake(0, 0, 20, 40), UIColor::whiteColor().get());
    w->addSubview(v.get());
    // The block sets the end values; the linear curve makes progress equal to the share of time.
    // At 0.5 of 1 second the alpha is 0.5 and the left edge is at 10 on its way from 0 to 20.
    UIView::animate(1.0, 0, UIViewAnimationOptionCurveLinear, [&] {
        v->setAlpha(0);
        v->setFrame(CGRectMake(20, 0, 20, 40));
    });
    runUntil(0.5);
    auto s = render();
    // Half faded, half way across: from x = 10 to 30.
    EXPECT_RGB_NEAR(at(s, 5, 20), 0, 0, 0, 0.0);
    EXPECT_RGB_NEAR(at(s, 15, 20), 0.5, 0.5, 0.5, 0.01);
    // Inside the final frame, 20 to 40, but not yet reached: a view drawn at its end position
    // would show here.
    EXPECT_RGB_NEAR(at(s, 35, 20), 0, 0, 0, 0.0);
    runUntil(1.0);
    EXPECT_RGB_NEAR(at(render(), 25, 20), 0, 0, 0, 0.0);
}

TEST_F(Compositing, RoundedCornersRoundTheBackgroundAndClipSubviewsOnlyWhenAsked)
{
    struct Case {
        const char* name;
        bool clips;
        Rgba corner; // just inside the top-left corner
    };
    const Case cases[] = {{"clipping", true, {0, 0, 0, 1}}, {"not clipping", false, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* w = window(UIColor::blackColor().get());
        auto card = view(CGRectMake(0, 0, 40, 40), UIColor::redColor().get());
        card->layer()->setCornerRadius(12);
        card->setClipsToBounds(c.clips);
        // Covers the upper half of the card with square corners, so the top corner shows whether
        // subviews are clipped and the lower half shows the card's own shape.
        auto fill = view(CGRectMake(0, 0, 40, 20), UIColor::greenColor().get());
        card->addSubview(fill.get());
        w->addSubview(card.get());
        auto s = render();
        EXPECT_RGB_NEAR(at(s, 1, 1), c.corner.r, c.corner.g, c.corner.b, 0.0);
        EXPECT_RGB_NEAR(at(s, 1, 38), 0, 0, 0, 0.0); // the card's own lower corner is round either way
        EXPECT_RGB_NEAR(at(s, 20, 10), 0, 1, 0, 0.0);
        EXPECT_RGB_NEAR(at(s, 20, 30), 1, 0, 0, 0.0);
        w->setHidden(true);
    }
}

TEST_F(Compositing, ScaleTransformsApplyAboutTheViewsCentre)
{
    struct Case {
        double scale;
        // The square is 20 wide about 20, so the edge is 20 - 10 × scale: 15 for 0.5 and 5 for
        // 1.5.
        double edge; // left edge of the scaled square centred at x = 20
    };
    for (Case c : {Case{0.5, 15}, Case{1.5, 5}}) {
        SCOPED_TRACE(c.scale);
        UIWindow* w = window(UIColor::blackColor().get());
        auto v = view(CGRectMake(10, 10, 20, 20), UIColor::whiteColor().get());
        v->setTransform(CGAffineTransformMakeScale(c.scale, c.scale));
        w->addSubview(v.get());
        auto s = render();
        // Probes lie just outside and just inside the edges; the right edge mirrors the left one
        // at 40 - edge. Scaling by 0.5 about the top-left corner instead would cover 10 to 20 and
        // turn the first probe, at 14, white.
        EXPECT_RGB_NEAR(at(s, c.edge - 1, 20), 0, 0, 0, 0.0);
        EXPECT_RGB_NEAR(at(s, c.edge + 0.5, 20), 1, 1, 1, 0.0);
        EXPECT_RGB_NEAR(at(s, 40 - c.edge - 1, 20), 1, 1, 1, 0.0);
        EXPECT_RGB_NEAR(at(s, 40 - c.edge + 0.5, 20), 0, 0, 0, 0.0);
        EXPECT_RGB_NEAR(at(s, 20, c.edge - 1), 0, 0, 0, 0.0);
        EXPECT_RGB_NEAR(at(s, 20, c.edge + 0.5), 1, 1, 1, 0.0);
        w->setHidden(true);
    }
}

} // namespace
