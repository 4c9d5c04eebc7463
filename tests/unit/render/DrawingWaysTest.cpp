// Fading subtrees drawn the cheap way (alpha folded into each piece, added onto a black
// background, faint ones left out) against the same frame drawn with a group for every fade:
// within one level per channel, on hand-built trees that take each way and on the frames the
// benchmark draws, played from its scenarios with the real extension. What a renderer keeps
// from one frame for the next gives the bytes a fresh renderer draws.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include <foundation/RunLoop.h>
#include <progress/CircularProgressView.h>
#include <run/ScenarioRunner.h>
#include <scenario/Parser.h>
#include <uikit/UIFont.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

#include "RenderFixture.h"

namespace {

// What compare() found. The box starts inside out, so the first pixel off by more than a level
// sets all four sides, and x1 = -1 means there was none.
struct Difference {
    int most = 0;                                     // the largest difference of a channel, in levels
    size_t pixels = 0;                                // pixels that differ at all
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // around the pixels that differ by more than a level
};

// Used in the failure messages; the box is left out while it holds nothing, as its starting values
// would mean nothing to a reader.
std::ostream& operator<<(std::ostream& out, const Difference& d)
{
    out << d.pixels << " pixels differ";
    if (d.x1 >= 0)
        out << ", by more than a level within (" << d.x0 << ", " << d.y0 << ") to (" << d.x1 << ", " << d.y1 << ")";
    return out;
}

// Goes over the size of `a` and reads `b` at the same places, so `b` must be at least as large.
Difference compare(const render::Surface& a, const render::Surface& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            // The worst channel stands for the pixel: 0xff102030 against 0xff112330 differs by 0,
            // 1, 3 and 0, so it counts as 3 and widens the box.
            int most = 0;
            // The bytes are cast to int before subtracting, because an unsigned difference such as
            // 0x10 - 0x11 would wrap round to a huge number.
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
            d.most = std::max(d.most, most);
            d.pixels += most > 0;
            if (most > 1)
                d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y), d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
        }
    return d;
}

// Black means opaque black exactly: one pixel that is a level brighter, or transparent, makes the
// row count as drawn.
bool rowIsBlack(const render::Surface& s, int y)
{
    for (int x = 0; x < s.width(); ++x)
        if (s.pixel(x, y) != 0xff000000u)
            return false;
    return true;
}

// Draws the current screen with a renderer made for this call alone, so nothing kept from an
// earlier frame can enter. That makes the result the reference for the renderers that do keep
// things; `true` gives the frame with a group for every fade.
render::Surface drawn(bool groupEveryFade)
{
    render::Renderer::Options options;
    options.groupEveryFade = groupEveryFade;
    return render::Renderer(options).renderScreen();
}

class DrawingWays : public RenderTest {
protected:
    double screenWidth() const override { return 60; }
    double screenHeight() const override { return 60; }
    double screenScale() const override { return 2; }

    static rt::Ref<UILabel> label(CGRect frame, const char* text)
    {
        auto l = view<UILabel>(frame);
        l->setText(text);
        l->setFont(UIFont::systemFontOfSize(14, UIFontWeightBold).get());
        l->setTextColor(UIColor::colorWithRed(0.2, 1, 0.4, 1).get());
        return l;
    }
    static rt::Ref<UIVisualEffectView> blur(CGRect frame)
    {
        auto b = view<UIVisualEffectView>(frame);
        b->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleLight).get());
        b->layer()->setCornerRadius(4);
        b->setClipsToBounds(true);
        return b;
    }
    // A busy backdrop: stripes of colour, so that a blur and a fade have something to show.
    UIWindow* backdrop()
    {
        UIWindow* w = window(UIColor::colorWithRed(0.1, 0.2, 0.6, 1).get());
        // Stripes 5 points wide at every tenth point leave the window's blue between them, and
        // their green rises from 0.3 to 0.8, so a shift or a wrong weight changes the picture
        // nearly anywhere.
        for (int i = 0; i < 6; ++i)
            w->addSubview(view(CGRectMake(i * 10, 0, 5, 60), UIColor::colorWithRed(0.9, 0.3 + i * 0.1, 0.1, 1).get()).get());
        return w;
    }
};

TEST_F(DrawingWays, EveryWayOfDrawingAFadeGivesThePictureOfAGroup)
{
    // `build` adds a tree to a window that already holds the stripes. Its local references end
    // with it, and the views live on through the window they were added to.
    struct Case {
        const char* name;
        void (*build)(UIWindow* w);
    };
    const Case cases[] = {
        {"pieces apart, nested fades",
         [](UIWindow* w) {
             // The label, the white square and the blur view don't overlap and the box has no
             // background, so each piece can take the whole fade by itself: the label ends up at
             // 0.6 × 0.5 = 0.3.
             auto box = view(CGRectMake(5, 5, 50, 50));
             box->setAlpha(0.6);
             auto inner = view(CGRectMake(0, 30, 50, 20));
             inner->setAlpha(0.5);
             inner->addSubview(label(CGRectMake(0, 0, 50, 20), "12:05").get());
             box->addSubview(inner.get());
             box->addSubview(view(CGRectMake(2, 2, 20, 20), UIColor::whiteColor().get()).get());
             box->addSubview(blur(CGRectMake(26, 2, 22, 22)).get());
             w->addSubview(box.get());
         }},
        {"pieces overlapping",
         [](UIWindow* w) {
             // Here the pieces lie on one another. As a group, the opaque red square leaves 0.55
             // of the stripes; with 0.45 folded into each piece, the background would leave 0.775
             // and the square 0.55 of that, about 0.43.
             auto box = view(CGRectMake(5, 5, 50, 50), UIColor::colorWithWhite(1, 0.5).get());
             box->setAlpha(0.45);
             box->addSubview(view(CGRectMake(10, 10, 30, 30), UIColor::redColor().get()).get());
             box->addSubview(label(CGRectMake(0, 15, 50, 20), "Dinner").get());
             w->addSubview(box.get());
         }},
        {"on black: apart, overlapping, a blur and a ring",
         [](UIWindow* w) {
             // The black background first dims the stripes to 0.45; a piece lying directly on it
             // then only has to add 0.55 of its colour. The face's own fade multiplies in, giving
             // 0.4 × 0.55 = 0.22 for its text.
             auto layer = view(CGRectMake(0, 0, 60, 60), UIColor::blackColor().get());
             layer->setAlpha(0.55);
             auto face = view(CGRectMake(4, 4, 52, 20));
             face->setAlpha(0.4);
             face->addSubview(label(CGRectMake(0, 0, 52, 20), "11:40").get());
             layer->addSubview(face.get());
             // An opaque card with text on it: the text has to replace the card's grey, so adding
             // both onto the black would come out too bright under the glyphs.
             auto card = view(CGRectMake(4, 28, 30, 28), UIColor::colorWithWhite(0.2, 1).get());
             card->addSubview(label(CGRectMake(2, 4, 26, 16), "Hi").get());
             layer->addSubview(card.get());
             auto ring = view<CircularProgressView>(CGRectMake(40, 30, 14, 14));
             ring->setProgress(0.6);
             ring->setProgressColor(UIColor::greenColor().get());
             ring->setTrackColor(UIColor::colorWithWhite(0.5, 1).get());
             layer->addSubview(ring.get());
             layer->addSubview(blur(CGRectMake(38, 48, 20, 10)).get());
             w->addSubview(layer.get());
         }},
        {"on black, under rounded clips",
         [](UIWindow* w) {
             auto layer = view(CGRectMake(0, 0, 60, 60), UIColor::blackColor().get());
             layer->setAlpha(0.5);
             auto card = view(CGRectMake(3.5, 3.5, 50, 50), UIColor::colorWithWhite(0.3, 1).get());
             card->layer()->setCornerRadius(9);
             card->setClipsToBounds(true);
             // Reaches 5 points past the card on both sides, so the rounded clip decides where it
             // ends, the two top corners included.
             auto strip = view(CGRectMake(-5, 0, 60, 12), UIColor::colorWithRed(1, 0.5, 0, 1).get());
             strip->addSubview(label(CGRectMake(0, 0, 60, 12), "MAIL").get());
             card->addSubview(strip.get());
             // Sticks out of the card on the left and has a blue square on its green, so a fade
             // with overlapping pieces is drawn under the clip.
             auto fading = view(CGRectMake(-4, 30, 40, 24), UIColor::greenColor().get());
             fading->setAlpha(0.6);
             fading->addSubview(view(CGRectMake(10, 4, 10, 10), UIColor::colorWithRed(0, 0, 1, 1).get()).get());
             card->addSubview(fading.get());
             // Goes beyond the card at the right and the bottom and overlaps the fading view
             // between x = 30 and 36. Its own fade comes on top of the layer's: 0.3 × 0.5 = 0.15.
             auto blurred = blur(CGRectMake(30, 20, 30, 40));
             blurred->setAlpha(0.3);
             card->addSubview(blurred.get());
             layer->addSubview(card.get());
             w->addSubview(layer.get());
         }},
        {"black inside a fading group, and turned",
         [](UIWindow* w) {
             // Has a background and a fade of its own, so the black layer inside it lies on a
             // group's contents, not straight on the screen.
             auto outer = view(CGRectMake(0, 0, 60, 60), UIColor::colorWithWhite(1, 0.3).get());
             outer->setAlpha(0.7);
             auto layer = view(CGRectMake(5, 5, 50, 50), UIColor::blackColor().get());
             layer->setAlpha(0.5);
             // Turns the layer by about 12.5° and shrinks it to about 0.92, so its edges and its
             // text no longer follow the pixel rows.
             layer->setTransform({0.9, 0.2, -0.2, 0.9, 0, 0});
             layer->addSubview(label(CGRectMake(2, 10, 46, 20), "Late").get());
             outer->addSubview(layer.get());
             outer->addSubview(view(CGRectMake(20, 20, 30, 30), UIColor::greenColor().get()).get());
             w->addSubview(outer.get());
         }},
        {"too faint to change a level",
         [](UIWindow* w) {
             // 0.0015 × 255 is about 0.4 of a level: even white over black stays below half a
             // level, so leaving the whole subtree out keeps within the one level allowed.
             auto ghost = view(CGRectMake(0, 0, 60, 60), UIColor::whiteColor().get());
             ghost->setAlpha(0.0015);
             ghost->addSubview(view(CGRectMake(10, 10, 20, 20), UIColor::redColor().get()).get());
             w->addSubview(ghost.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* w = backdrop();
        c.build(w);
        const render::Surface cheap = drawn(false), groups = drawn(true);
        const Difference d = compare(cheap, groups);
        // One level is allowed because the two ways round to whole levels at different steps.
        EXPECT_LE(d.most, 1) << d;
        w->setHidden(true);
    }
}

// A wallpaper: a gradient of 60 × 60 pixels.
rt::Ref<UIImage> wallpaperImage(double red)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 60, 60);
    cairo_pattern_add_color_stop_rgb(g, 0, red, 0.1, 0.5);
    // The far end is only 0.6 opaque, so the colour beneath shows through and a change of it must
    // change the picture. The slanting gradient also makes a shift in either direction visible.
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.8, 0.2, 0.6);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return rt::make<UIImage>(s, 1.0);
}

TEST_F(DrawingWays, AKeptWallpaperIsDrawnAgainWhenAnythingItFollowsFromChanges)
{
    // The screen's bottom (a covering colour and the wallpaper over it) is kept from frame to
    // frame; after each change the kept renderer must draw what a fresh one draws.
    UIWindow* w = window(UIColor::blackColor().get());
    auto cover = view(CGRectMake(0, 0, 60, 60), UIColor::colorWithRed(0.2, 0.1, 0.3, 1).get());
    auto wallpaper = view<UIImageView>(CGRectMake(0, 0, 60, 60));
    wallpaper->setImage(wallpaperImage(0.9).get());
    cover->addSubview(wallpaper.get());
    cover->addSubview(label(CGRectMake(0, 20, 60, 20), "9:05").get());
    w->addSubview(cover.get());

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes add up: each row starts from what the rows before it left, so their order
    // matters, and "shown again" undoes the fade just before it. The last one slants the cover by
    // 0.1 × 60 = 6 points across its width, after which it no longer fills the screen and the
    // black window shows at the edges.
    const Change changes[] = {
        {"nothing", [] {}},
        {"the cover's colour", [&] { cover->setBackgroundColor(UIColor::colorWithRed(0.6, 0.1, 0.3, 1).get()); }},
        {"the wallpaper moved", [&] { wallpaper->setFrame(CGRectMake(5, 3, 60, 60)); }},
        {"another picture", [&] { wallpaper->setImage(wallpaperImage(0.2).get()); }},
        {"the picture placed otherwise", [&] { wallpaper->setContentMode(UIViewContentModeScaleAspectFill); }},
        {"the wallpaper faded", [&] { wallpaper->setAlpha(0.5); }},
        {"the wallpaper shown again", [&] { wallpaper->setAlpha(1); }},
        {"the cover turned", [&] { cover->setTransform({1, 0.1, 0, 1, 0, 0}); }},
    };
    render::Renderer kept;
    render::Surface frame;
    // Drawn once before the loop, so that even the "nothing" row has an earlier frame to reuse.
    kept.renderScreen(frame);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        kept.renderScreen(frame);
        const render::Surface fresh = drawn(false);
        // The same way of drawing must give the same bytes whether things were kept or not; only
        // against the grouped frame is a level of rounding allowed.
        EXPECT_EQ(compare(frame, fresh).pixels, 0u);
        EXPECT_LE(compare(frame, drawn(true)).most, 1);
    }
}

#if defined(DW_EXTENSION) && defined(DW_FRAME_STATES)

// The benchmark's states: each scenario played to its last step, the phone kept there.
class BenchmarkFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(BenchmarkFrames, DrawTheSameBothWays)
{
    auto parsed = scenario::parseScenarioFile(std::string(DW_FRAME_STATES) + "/" + GetParam() + ".scenario");
    ASSERT_TRUE(parsed.ok()) << parsed.report();
    sim::RunOptions options;
    options.extensionLibrary = DW_EXTENSION;
    options.assetsFolder = DW_ASSETS;
    options.trace = sim::TraceFormat::None;
    std::ostringstream out, err;
    // Stays alive to the end of the test, because the frames below are drawn from the state its
    // run leaves behind.
    sim::ScenarioRunner runner(*parsed.scenario, options, out, err);
    ASSERT_EQ(runner.run(), 0) << err.str();
    platform::RunLoop::main().endTurn();

    const render::Surface cheap = drawn(false), groups = drawn(true);
    // 375 points at scale 3: makes sure the frames are compared at the phone's full resolution.
    ASSERT_EQ(cheap.width(), 1125);
    const Difference d = compare(cheap, groups);
    EXPECT_LE(d.most, 1) << d;
    // Drawn again by one renderer, from what it kept of the frame before, the same bytes.
    render::Renderer renderer;
    // `first` is drawn with nothing kept, `second` by the same renderer after it; both are held
    // against the frame of a separate renderer.
    render::Surface first = renderer.renderScreen(), second;
    renderer.renderScreen(second);
    EXPECT_EQ(compare(first, cheap).pixels, 0u);
    EXPECT_EQ(compare(second, cheap).pixels, 0u);
    // Drawn into the frame before with its black rows named: the same bytes again, and nothing
    // outside the rows the renderer says it reached.
    std::vector<uint8_t> black(static_cast<size_t>(second.height()));
    // One entry for each row, taken from the frame that is still in `second`. It has to be filled
    // before the next call draws over that surface, and nothing may change the surface in between.
    for (int y = 0; y < second.height(); ++y)
        black[static_cast<size_t>(y)] = rowIsBlack(second, y);
    const render::Renderer::Rows rows = renderer.renderScreen(second, black);
    EXPECT_EQ(compare(second, cheap).pixels, 0u);
    ASSERT_LE(rows.begin, rows.end);
    // `end` is one past the last row reached, so begin == end means that no row was. Every row
    // outside the range must be black, which is what lets a caller pass over it.
    for (int y = 0; y < second.height(); ++y) {
        if (y < rows.begin || y >= rows.end) {
            ASSERT_TRUE(rowIsBlack(second, y)) << "row " << y << " is drawn outside rows " << rows.begin << " to " << rows.end;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, BenchmarkFrames,
                         ::testing::Values("charging", "face-entering", "face", "preview-entering", "quick-reply", "dismiss-closing",
                                           "lock-screen"),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so
                             // "face-entering" becomes "face_entering". The parameter itself keeps
                             // its hyphen, as it is also the name of the scenario file.
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

#endif

} // namespace
