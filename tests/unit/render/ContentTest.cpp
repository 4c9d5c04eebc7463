/*
 * Checks what views draw of their own: the arc of a progress ring, images that are tinted, placed
 * and shrunk, and the text of a label. The screen is 100 × 100 points at scale 2, so probes are
 * given in points while loops over a surface count device pixels, two to a point. Test images are
 * painted with cairo and wrapped as UIImage. The test of kept images draws several frames with one
 * Renderer, since what it checks carries over from frame to frame.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <progress/CircularProgressView.h>
#include <uikit/UIFont.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>

#include "RenderFixture.h"

namespace {

class Content : public RenderTest {
protected:
    double screenWidth() const override { return 100; }
    double screenHeight() const override { return 100; }
    double screenScale() const override { return 2; }
};

// w × h pixels at scale 1; `paint` fills them.
template <class Paint>
rt::Ref<UIImage> image(int w, int h, Paint paint, UIImageRenderingMode mode = UIImageRenderingModeAutomatic)
{
    // A new ARGB32 surface starts fully transparent, so whatever `paint` leaves alone stays
    // see-through.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    // The surface is not destroyed here, unlike the context: it goes on into the image. Scale 1
    // makes one pixel one point.
    return rt::make<UIImage>(s, 1.0, mode);
}

TEST_F(Content, TheProgressArcRunsClockwiseFromTwelveThroughItsShareOfTheCircle)
{
    UIWindow* w = window(UIColor::blackColor().get());
    auto ring = view<CircularProgressView>(CGRectMake(0, 0, 100, 100));
    ring->setTrackColor(UIColor::clearColor().get());
    ring->setProgressColor(UIColor::redColor().get());
    ring->setProgressWidth(8);
    ring->setRoundedCornersWidth(0); // flat ends, so the arc ends exactly at its angle
    ring->setProgress(0.6);
    w->addSubview(ring.get());
    auto s = render();
    // Reads the red at an angle counted clockwise from twelve o'clock: sine goes to x, and cosine
    // is subtracted from y because y grows downwards, so 90° is the point (50 + r, 50). The track
    // is clear and the window black, so red can come only from the progress arc.
    auto onArc = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180, r = ring->radius();
        return at(s, 50 + r * std::sin(a), 50 - r * std::cos(a)).r;
    };
    // 214° and 218° close in on the end of the arc, 2° and 358° on its start. An arc running the
    // other way would leave 90° dark and light up 270°.
    for (double inside : {2.0, 90.0, 180.0, 214.0})
        EXPECT_GT(onArc(inside), 0.9) << inside << "°";
    // 60 % of the circle ends at 216°.
    for (double outside : {218.0, 270.0, 358.0})
        EXPECT_LT(onArc(outside), 0.1) << outside << "°";
}

TEST_F(Content, TemplateImagesShowTheirShapeInTheTintColour)
{
    // Black differs from both the tint and the window, so a green shape can come only from the
    // tint applied through the image's alpha. The right half stays transparent, and at x = 75 the
    // red window must show through untinted.
    auto leftHalf = [](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, 5, 10);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    };
    struct Case {
        UIImageRenderingMode mode;
        Rgba shape;
    };
    for (Case c : {Case{UIImageRenderingModeAlwaysTemplate, {0, 1, 0, 1}}, Case{UIImageRenderingModeAlwaysOriginal, {0, 0, 0, 1}}}) {
        SCOPED_TRACE(c.mode);
        UIWindow* w = window(UIColor::redColor().get());
        auto holder = view(CGRectMake(0, 0, 100, 100));
        holder->setTintColor(UIColor::greenColor().get()); // the image view inherits it
        auto picture = view<UIImageView>(CGRectMake(0, 0, 100, 100));
        picture->setImage(image(10, 10, leftHalf, c.mode).get());
        holder->addSubview(picture.get());
        w->addSubview(holder.get());
        auto s = render();
        EXPECT_RGB_NEAR(at(s, 25, 50), c.shape.r, c.shape.g, c.shape.b, 0.01);
        EXPECT_RGB_NEAR(at(s, 75, 50), 1, 0, 0, 0.01);
        w->setHidden(true);
    }
}

TEST_F(Content, ImagesArePlacedByTheirContentMode)
{
    auto blue = [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
    };
    struct Case {
        const char* name;
        UIViewContentMode mode;
        bool clips;
        CGPoint probe;
        bool blue;
    };
    // A 2:1 image in a 40 × 40 view at (30, 30).
    const Case cases[] = {
        {"fill: top", UIViewContentModeScaleToFill, false, {50, 32}, true},
        {"fit: band above", UIViewContentModeScaleAspectFit, false, {50, 38}, false},
        {"fit: band", UIViewContentModeScaleAspectFit, false, {50, 42}, true},
        {"fit: band below", UIViewContentModeScaleAspectFit, false, {50, 62}, false},
        {"aspect fill overflows", UIViewContentModeScaleAspectFill, false, {15, 50}, true},
        {"aspect fill clipped", UIViewContentModeScaleAspectFill, true, {15, 50}, false},
        {"aspect fill inside", UIViewContentModeScaleAspectFill, true, {35, 50}, true},
    };
    // Worked out for the 20 × 10 image: fitting scales it by 2 to 40 × 20, a band from y = 40 to
    // 60. Aspect fill scales it by 4 to 80 × 40, from x = 10 to 90, so x = 15 is reached only by
    // the part that overflows the view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* w = window(UIColor::blackColor().get());
        auto picture = view<UIImageView>(CGRectMake(30, 30, 40, 40));
        picture->setImage(image(20, 10, blue).get());
        picture->setContentMode(c.mode);
        picture->setClipsToBounds(c.clips);
        w->addSubview(picture.get());
        EXPECT_EQ(at(render(), c.probe.x, c.probe.y).b, c.blue ? 1.0 : 0.0);
        w->setHidden(true);
    }
}

// A large image shown small is resampled once and kept by the renderer: later frames must give
// the same bytes, stay within a level of a renderer that keeps nothing, and follow a new image or
// a new place at once.
TEST_F(Content, AShrunkImageIsKeptOnlyWhileItsImageAndPlaceStay)
{
    auto halves = [](double r, double g, double b) {
        return [=](cairo_t* cr) {
            cairo_set_source_rgb(cr, r, g, b);
            cairo_rectangle(cr, 0, 0, 100, 200);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 100, 0, 100, 200);
            cairo_fill(cr);
        };
    };
    auto bytes = [](const render::Surface& s) {
        std::vector<uint32_t> out;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                out.push_back(s.pixel(x, y));
        return out;
    };
    UIWindow* w = window(UIColor::blackColor().get());
    // 10.25 points is device pixel 20.5: the image starts in the middle of a pixel, so its outer
    // columns are only partly covered.
    auto picture = view<UIImageView>(CGRectMake(10.25, 10, 20, 20)); // 200 image pixels on 40 device pixels
    picture->setImage(image(200, 200, halves(0, 0, 1)).get());
    w->addSubview(view(CGRectMake(0, 0, 1, 1)).get()); // not an image first: the wallpaper is kept apart
    w->addSubview(picture.get());
    render::Renderer kept;
    const render::Surface first = kept.renderScreen();
    const render::Surface again = kept.renderScreen();
    EXPECT_EQ(bytes(first), bytes(again));
    const render::Surface fresh = render::Renderer(render::Renderer::Options{0, true}).renderScreen();
    // The largest difference of a single channel; the shifts pick the four bytes of a pixel.
    // Unlike the repeated frame, which must match byte for byte, this one may be rounded otherwise
    // by one level.
    int worst = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(static_cast<int>((first.pixel(x, y) >> shift) & 0xff) -
                                                 static_cast<int>((fresh.pixel(x, y) >> shift) & 0xff)));
    EXPECT_LE(worst, 1);
    EXPECT_RGB_NEAR(at(first, 15, 20), 0, 0, 1, 0.01);

    // Only the image itself differs, so a kept copy looked up by size and place alone would still
    // show blue.
    picture->setImage(image(200, 200, halves(0, 1, 0)).get()); // same size, same place
    EXPECT_RGB_NEAR(at(kept.renderScreen(), 15, 20), 0, 1, 0, 0.01);
    picture->setFrame(CGRectMake(50.25, 10, 20, 20));
    const render::Surface moved = kept.renderScreen();
    EXPECT_RGB_NEAR(at(moved, 55, 20), 0, 1, 0, 0.01);
    EXPECT_RGB_NEAR(at(moved, 15, 20), 0, 0, 0, 0.01);
}

TEST_F(Content, ALabelSizedToFitShowsAllOfItsTextAndLittleElse)
{
    // Ink rows of white text on black within the columns [0, 100).
    auto inkRows = [](const render::Surface& s) {
        // First and last row with ink, both inclusive and in device pixels; -1 means none was
        // found. The text is white on black, so the low byte stands for every colour channel, and
        // levels up to 8 are passed over as too faint.
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if ((s.pixel(x, y) & 0xff) > 8) {
                    if (rows.first < 0)
                        rows.first = y;
                    rows.second = y;
                }
        return rows;
    };
    auto label = view<UILabel>(CGRectMake(4, 10, 0, 0));
    label->setText("Hxgy|");
    label->setFont(UIFont::systemFontOfSize(24).get());
    label->setTextColor(UIColor::whiteColor().get());
    label->sizeToFit();
    const CGRect fitted = label->frame();
    ASSERT_GT(fitted.size.height, 0);

    UIWindow* w = window(UIColor::blackColor().get());
    w->addSubview(label.get());
    const auto tight = inkRows(render());
    // The same label with room to spare, its text centred in it: nothing more shows.
    label->setFrame(CGRectMake(4, 10 - 20, fitted.size.width + 20, fitted.size.height + 40));
    // 20 points higher and 40 taller, the label keeps its vertical centre: -10 + (h + 40) / 2 = 10
    // + h / 2.
    const auto roomy = inkRows(render());

    // Without this, two pictures with no ink at all would compare equal, as -1 - -1 is 0 for both.
    ASSERT_GE(tight.first, 0);
    // A fitted frame that cut off ascenders or descenders would show fewer rows of ink than the
    // roomy one.
    EXPECT_EQ(tight.second - tight.first, roomy.second - roomy.first);
    const double scale = screenScale();
    EXPECT_GE(tight.first, fitted.minY() * scale);
    EXPECT_LT(tight.second, fitted.maxY() * scale);
    // The fit is tight: the ink ("|" reaches from above the capitals to below "g") fills most of it.
    EXPECT_GT(tight.second - tight.first + 1, 0.75 * fitted.size.height * scale);
}

} // namespace
