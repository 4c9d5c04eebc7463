#include <uikit/UIVisualEffectView.h>

#include "RenderFixture.h"

namespace {

class Blur : public RenderTest {
protected:
    double screenWidth() const override { return 120; }
    double screenHeight() const override { return 80; }
    double screenScale() const override { return 2; }

    static rt::Ref<UIVisualEffectView> blurView(CGRect frame, UIBlurEffectStyle style)
    {
        auto v = view<UIVisualEffectView>(frame);
        v->setEffect(UIBlurEffect::effectWithStyle(style).get());
        return v;
    }
};

TEST_F(Blur, ASharpEdgeBehindABlurViewIsSpreadOutWithinItOnly)
{
    // White left of x = 60, black right of it; a dark blur over the middle band.
    UIWindow* w = window(UIColor::blackColor().get());
    w->addSubview(view(CGRectMake(0, 0, 60, 80), UIColor::whiteColor().get()).get());
    w->addSubview(blurView(CGRectMake(0, 20, 120, 40), UIBlurEffectStyleDark).get());
    auto s = render();
    const double tint = 1 - UIBlurEffect::appearanceOf(UIBlurEffectStyleDark).alpha; // what the black wash leaves of white
    // Outside the band the edge stays sharp.
    EXPECT_RGB_NEAR(at(s, 58, 10), 1, 1, 1, 0.0);
    EXPECT_RGB_NEAR(at(s, 62, 10), 0, 0, 0, 0.0);
    // Within it, far from the edge, the two sides keep their colours under the wash...
    EXPECT_NEAR(at(s, 5, 40).g, tint, 0.03);
    EXPECT_NEAR(at(s, 115, 40).g, 0, 0.03);
    // ...and across the edge the light falls off smoothly, through grey at the edge itself.
    EXPECT_NEAR(at(s, 60, 40).g, tint / 2, 0.05);
    double previous = 2;
    for (double x = 40; x <= 80; x += 2) {
        const double g = at(s, x, 40).g;
        EXPECT_LE(g, previous + 0.005) << "x = " << x;
        previous = g;
    }
    EXPECT_GT(at(s, 64, 40).g, 0.05);
    EXPECT_LT(at(s, 56, 40).g, tint - 0.05);
}

TEST_F(Blur, TheLightStyleWashesWhiteAndABlurWithoutEffectShowsNothing)
{
    UIWindow* w = window(UIColor::blackColor().get());
    auto light = blurView(CGRectMake(0, 0, 60, 80), UIBlurEffectStyleLight);
    auto none = blurView(CGRectMake(60, 0, 60, 80), UIBlurEffectStyleLight);
    none->setEffect(nullptr);
    w->addSubview(light.get());
    w->addSubview(none.get());
    auto s = render();
    EXPECT_NEAR(at(s, 20, 40).g, UIBlurEffect::appearanceOf(UIBlurEffectStyleLight).alpha, 0.01);
    EXPECT_RGB_NEAR(at(s, 100, 40), 0, 0, 0, 0.0);
}

TEST_F(Blur, ABlurInsideAFadedViewBlursWhatTheFadedViewWillShowBehindIt)
{
    // Grey behind a white container at 0.5: behind the blur view lies 0.75 grey. The dark wash
    // halves that to 0.375 within the container, which then shows at 0.5 over the grey.
    UIWindow* w = window(UIColor::colorWithWhite(0.5, 1).get());
    auto container = view(CGRectMake(0, 0, 120, 80), UIColor::whiteColor().get());
    container->setAlpha(0.5);
    container->addSubview(blurView(CGRectMake(20, 20, 80, 40), UIBlurEffectStyleDark).get());
    w->addSubview(container.get());
    auto s = render();
    EXPECT_RGB_NEAR(at(s, 60, 40), 0.4375, 0.4375, 0.4375, 0.01);
    EXPECT_RGB_NEAR(at(s, 10, 10), 0.75, 0.75, 0.75, 0.01);
}

TEST_F(Blur, RoundedClippedBlurViewsAreRound)
{
    UIWindow* w = window(UIColor::whiteColor().get());
    auto card = blurView(CGRectMake(20, 20, 80, 40), UIBlurEffectStyleDark);
    card->layer()->setCornerRadius(16);
    card->setClipsToBounds(true);
    w->addSubview(card.get());
    auto s = render();
    EXPECT_RGB_NEAR(at(s, 21, 21), 1, 1, 1, 0.0);
    EXPECT_NEAR(at(s, 60, 40).g, 0.5, 0.02);
}

} // namespace
