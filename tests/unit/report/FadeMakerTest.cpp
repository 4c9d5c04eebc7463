// Which views fading together are found from two pictures, and which are refused because their
// frames are not the pictures blended: a screen of views built by hand for each case.
#include <functional>
#include <optional>

#include <render/AlphaOverride.h>
#include <report/FadeMaker.h>
#include <uikit/UIColor.h>

#include "../render/RenderFixture.h"

namespace {

using sim::report::FadeMaker;
using sim::report::FadeRun;

using FadeMakerTest = RenderTest;

// Each case first checks whether a fade is found at all. A fade that is found is then made a
// second time from a ready picture, and finally compared with the real screen at alphas in
// between.
TEST_F(FadeMakerTest, FindsFadesWhoseFramesAreThePicturesBlendedAndRefusesTheRest)
{
    struct Case {
        const char* name;
        // Builds the screen on a window and answers the views fading, as the recorder finds them.
        std::function<std::vector<const UIView*>(std::vector<rt::Ref<UIView>>&)> screen;
        bool found;
    };
    // Adds the square on top of what the parent already holds. The returned pointer is to the
    // view, not to the vector's element, so it stays good when the vector grows.
    auto square = [](std::vector<rt::Ref<UIView>>& keep, UIView* in, CGRect frame, UIColor* colour) {
        keep.push_back(view(frame, colour));
        in->addSubview(keep.back().get());
        return keep.back().get();
    };
    const Case cases[] = {
        {"squares side by side over black",
         [&](std::vector<rt::Ref<UIView>>& keep) -> std::vector<const UIView*> {
             // The squares span x 2 to 12 and 20 to 30, so no pixel has more than one fading view
             // over it, and its colour goes in a straight line from one picture to the other.
             UIWindow* w = window(UIColor::blackColor().get());
             return {square(keep, w, CGRectMake(2, 2, 10, 10), UIColor::redColor().get()),
                     square(keep, w, CGRectMake(20, 2, 10, 10), UIColor::colorWithRed(0, 1, 0, 1).get())};
         },
         true},
        {"squares that overlap",
         [&](std::vector<rt::Ref<UIView>>& keep) -> std::vector<const UIView*> {
             UIWindow* w = window(UIColor::blackColor().get());
             // The strip from x 8 to 12 has both. With each at 0.5 it shows 0.5 * 0.5 = 0.25 of
             // red through the green, but the two pictures hold only black and green there, and no
             // blend of them gives red.
             return {square(keep, w, CGRectMake(2, 2, 10, 10), UIColor::redColor().get()),
                     square(keep, w, CGRectMake(8, 2, 10, 10), UIColor::colorWithRed(0, 1, 0, 1).get())};
         },
         false},
        {"a square over a picture",
         [&](std::vector<rt::Ref<UIView>>& keep) -> std::vector<const UIView*> {
             UIWindow* w = window(UIColor::colorWithRed(0.2, 0.4, 0.8, 1).get());
             // This band does not fade and is not in the answer: what lies under the fading square
             // may be of any colour as long as it stays still.
             square(keep, w, CGRectMake(0, 20, 40, 10), UIColor::colorWithWhite(0.7, 1).get());
             return {square(keep, w, CGRectMake(5, 5, 20, 30), UIColor::redColor().get())};
         },
         true},
        {"a black layer and the square inside it",
         [&](std::vector<rt::Ref<UIView>>& keep) -> std::vector<const UIView*> {
             UIWindow* w = window(UIColor::colorWithRed(0.2, 0.4, 0.8, 1).get());
             // Black adds nothing to the sum: with the layer at 1 and the square at 0.5, a pixel
             // of the square is 0.5 of white, just the full picture scaled by the product of the
             // two.
             UIView* layer = square(keep, w, CGRectMake(0, 0, 40, 40), UIColor::blackColor().get());
             return {layer, square(keep, layer, CGRectMake(5, 5, 10, 10), UIColor::whiteColor().get())};
         },
         true},
        {"a grey layer and the square inside it",
         [&](std::vector<rt::Ref<UIView>>& keep) -> std::vector<const UIView*> {
             UIWindow* w = window(UIColor::blackColor().get());
             // With the layer at 1 and the square at 0.5, the square's pixel is 0.5 * 1 + 0.5 *
             // 0.5 = 0.75. Scaling the pictures gives 0.5, since the grey behind the square is in
             // neither of them there.
             UIView* layer = square(keep, w, CGRectMake(0, 0, 40, 40), UIColor::colorWithWhite(0.5, 1).get());
             return {layer, square(keep, layer, CGRectMake(5, 5, 10, 10), UIColor::whiteColor().get())};
         },
         false},
        {"a square inside one of two side by side",
         [&](std::vector<rt::Ref<UIView>>& keep) -> std::vector<const UIView*> {
             UIWindow* w = window(UIColor::blackColor().get());
             UIView* left = square(keep, w, CGRectMake(0, 0, 20, 20), UIColor::blackColor().get());
             // The right square is neither around the others nor inside the left one, so the three
             // are not one layer with its contents.
             UIView* right = square(keep, w, CGRectMake(20, 0, 20, 20), UIColor::redColor().get());
             return {left, right, square(keep, left, CGRectMake(2, 2, 5, 5), UIColor::whiteColor().get())};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device and no windows for each case. The calls stay paired: the test framework's
        // own SetUp comes before the first and its TearDown after the last.
        TearDown();
        SetUp();
        // Owns the views that the plain pointers in the list below refer to, and lets them go
        // before the next case's TearDown.
        std::vector<rt::Ref<UIView>> keep;
        const std::vector<const UIView*> views = c.screen(keep);
        const render::Renderer renderer;
        const FadeMaker::Keys keys = FadeMaker::keysOf(views);
        FadeMaker maker;
        size_t drawn = 0;
        const std::optional<FadeRun> fade = maker.make(views, keys, {}, renderer, 4, drawn);
        EXPECT_EQ(fade.has_value(), c.found);
        if (!fade)
            continue;
        EXPECT_EQ(drawn, 3u); // without them, with them, and at the levels it is held to
        // From the screen shown without them (as a fade in starts), that picture is not drawn again.
        render::Surface without;
        sim::report::FrameScan withoutScan;
        {
            std::vector<std::pair<const UIView*, double>> none;
            for (const UIView* v : views)
                none.emplace_back(v, 0.0);
            // Draws the views at alpha 0 without setting their own alpha, and only inside this
            // block, so the later make starts from the same views as the first.
            const render::AlphaOverride drawnSo(std::move(none));
            without = renderer.renderScreen();
        }
        withoutScan.rows(without);
        withoutScan.measure(without);
        drawn = 0;
        // The ready picture goes in with its scan and the second of the two keys, in place of the
        // empty argument of the first call.
        const std::optional<FadeRun> again = maker.make(views, keys, {&without, &withoutScan, &keys.second}, renderer, 4, drawn);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(drawn, 2u);
        // Both ends must hash the same, so a run made from a picture handed in cannot be told from
        // one that drew it itself.
        EXPECT_EQ(again->hash({0}), fade->hash({0}));
        EXPECT_EQ(again->hash({255}), fade->hash({255}));
        // Any frame between is the model's, to a rounding: the views at alphas of their own.
        const bool nested = FadeRun::nests(views);
        for (auto [outer, inner] : {std::pair{0.3, 0.8}, std::pair{0.75, 0.5}}) {
            // A layer comes first in its list and takes the outer alpha, its contents the inner
            // one; views that do not nest all share the outer. The two pairs put the inner alpha
            // once above and once below the outer.
            for (size_t i = 0; i < views.size(); ++i)
                const_cast<UIView*>(views[i])->setAlpha(i == 0 || !nested ? outer : inner);
            EXPECT_LE(maker.differenceFromScreen(*fade, FadeRun::levelsOf(views), renderer), 1) << outer << ", " << inner;
        }
    }
}

} // namespace
