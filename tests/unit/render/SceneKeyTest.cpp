/*
 * Checks that a key taken of the whole screen moves whenever the picture can have changed, and
 * stays equal for changes that cannot be seen. Each test builds windows and views by hand, takes a
 * key, changes something and compares it with a second key. Where the static scenes' keys are
 * equal, the screen is also rendered before and after and compared byte by byte, because an equal
 * key over a different picture is the harmful mistake. The last test moves the clock instead of
 * the views, so the key has to follow values in the middle of an animation.
 */
#include <cstring>
#include <functional>

#include <progress/CircularProgressView.h>
#include <render/SceneKey.h>
#include <uikit/UIFont.h>
#include <uikit/UILabel.h>

#include "RenderFixture.h"

namespace {

using SceneKeys = RenderTest;

// A window holding a label and a ring, and a ring inside a view at alpha 0; each change is made
// to a fresh scene and tells whether what the screen shows can have changed.
TEST_F(SceneKeys, EveryChangeThatCanShowMovesTheKeyAndNoneInsideAnInvisibleView)
{
    // The window is a plain pointer because the fixture keeps it until TearDown; the views are
    // held here for the length of one case.
    struct Scene {
        UIWindow* window;
        rt::Ref<UILabel> label;
        rt::Ref<CircularProgressView> ring, hiddenRing;
        rt::Ref<UIView> veil;
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        bool shows;
    };
    // The expectation is one-sided: a key may move though the pixels stay the same. The view added
    // in the last case has no background colour, yet it counts as a change.
    const Case cases[] = {
        {"nothing", [](Scene&) {}, false},
        {"the same text again", [](Scene& s) { s.label->setText("12:30"); }, false},
        {"a ring's progress inside a view at alpha 0", [](Scene& s) { s.hiddenRing->setProgress(0.9); }, false},
        {"a label's text", [](Scene& s) { s.label->setText("12:31"); }, true},
        {"a label's colour", [](Scene& s) { s.label->setTextColor(UIColor::redColor().get()); }, true},
        {"a label's font", [](Scene& s) { s.label->setFont(UIFont::systemFontOfSize(20, UIFontWeightBlack).get()); }, true},
        {"a ring's progress", [](Scene& s) { s.ring->setProgress(0.5); }, true},
        {"a view's frame", [](Scene& s) { s.ring->setFrame(CGRectMake(1, 20, 16, 16)); }, true},
        {"a view's alpha", [](Scene& s) { s.label->setAlpha(0.5); }, true},
        {"the veil lifted", [](Scene& s) { s.veil->setAlpha(1); }, true},
        {"a view hidden", [](Scene& s) { s.ring->setHidden(true); }, true},
        {"a background colour", [](Scene& s) { s.window->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1).get()); }, true},
        {"a view added", [](Scene& s) { s.window->addSubview(view(CGRectMake(0, 0, 4, 4)).get()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s{window(UIColor::blackColor().get()), view<UILabel>(CGRectMake(0, 0, 40, 20)), view<CircularProgressView>(CGRectMake(0, 20, 16, 16)),
                view<CircularProgressView>(CGRectMake(20, 20, 16, 16)), view(CGRectMake(0, 0, 40, 40))};
        s.label->setText("12:30");
        s.label->setTextColor(UIColor::whiteColor().get());
        s.window->addSubview(s.label.get());
        s.window->addSubview(s.ring.get());
        // The veil covers the whole screen, but at alpha 0 neither it nor the ring inside it
        // shows. Lifting it to 1 brings that ring into the picture, so that case must move the
        // key.
        s.veil->setAlpha(0);
        s.veil->addSubview(s.hiddenRing.get());
        s.window->addSubview(s.veil.get());
        // Key and picture are both taken before the change, so they describe the same screen.
        const render::SceneKey before = render::SceneKey::ofScreen();
        const render::Surface picture = render();
        c.change(s);
        const bool moved = !(render::SceneKey::ofScreen() == before);
        EXPECT_EQ(moved, c.shows);
        if (!moved) { // equal keys must mean equal pictures
            const render::Surface again = render();
            // The comparison below runs over stride times height bytes of both surfaces, so the
            // strides have to agree first.
            ASSERT_EQ(again.stride(), picture.stride());
            EXPECT_EQ(std::memcmp(again.data(), picture.data(), static_cast<size_t>(picture.stride()) * static_cast<size_t>(picture.height())), 0);
        }
        // The fixture keeps each window until the test ends; left visible, this one would still be
        // on the screen of the next cases.
        s.window->setHidden(true);
    }
}

// What an opaque window over the whole screen covers is never drawn: nothing under it is keyed,
// and the key moves as soon as it lets anything through.
TEST_F(SceneKeys, NothingUnderAScreenCoverIsKeyed)
{
    UIWindow* below = window(UIColor::blackColor().get());
    auto label = view<UILabel>(CGRectMake(0, 0, 40, 20));
    label->setText("9:59");
    label->setTextColor(UIColor::whiteColor().get());
    below->addSubview(label.get());
    // Level 10 puts this window above the first one, at level 0; being opaque and as large as the
    // screen, it hides the label completely.
    UIWindow* cover = window(UIColor::blackColor().get(), 10);
    auto dot = view(CGRectMake(10, 10, 4, 4), UIColor::whiteColor().get());
    cover->addSubview(dot.get());
    const render::SceneKey before = render::SceneKey::ofScreen();
    const render::Surface picture = render();

    label->setText("10:00");
    EXPECT_TRUE(render::SceneKey::ofScreen() == before);
    const render::Surface again = render();
    EXPECT_EQ(std::memcmp(again.data(), picture.data(), static_cast<size_t>(picture.stride()) * static_cast<size_t>(picture.height())), 0);

    // The counterpart to the label: a change in the cover itself still has to be seen.
    dot->setFrame(CGRectMake(12, 10, 4, 4));
    EXPECT_FALSE(render::SceneKey::ofScreen() == before);
    // Put back first, so that the alpha is the only thing in the cover that differs from the first
    // key.
    dot->setFrame(CGRectMake(10, 10, 4, 4));
    // Even 0.99 lets a little of the window below through, so the cover no longer hides it.
    cover->setAlpha(0.99);
    EXPECT_FALSE(render::SceneKey::ofScreen() == before);
}

// A presented value between two refreshes of an animation is part of the key.
TEST_F(SceneKeys, AnAnimationMovesTheKeyWhileItRuns)
{
    UIWindow* w = window(UIColor::blackColor().get());
    auto box = view(CGRectMake(0, 0, 20, 20), UIColor::whiteColor().get());
    w->addSubview(box.get());
    // The alpha set here is 0.2 from the start, so a key made from set values alone would be the
    // same at all three moments below. At 0.5 the shown alpha is somewhere between 1 and 0.2, and
    // by 2 the animation of one second is over.
    UIView::animate(1.0, [&] { box->setAlpha(0.2); });
    const render::SceneKey start = render::SceneKey::ofScreen();
    runUntil(0.5);
    const render::SceneKey half = render::SceneKey::ofScreen();
    EXPECT_FALSE(half == start);
    runUntil(2);
    EXPECT_FALSE(render::SceneKey::ofScreen() == half);
}

} // namespace
