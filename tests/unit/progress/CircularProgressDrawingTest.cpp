/*
 * Draws a progress ring into an in-memory cairo surface and checks single pixels for track, arc,
 * fill or transparency. A test sets the ring's properties, calls draw(), and then reads pixels
 * through at() or onRing(), which turn points and clock angles into pixel positions. Reads see the
 * last draw() only, so a property changed afterwards needs another one.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include <progress/CircularProgressView.h>

#include "tests/unit/uikit/ProcessFixture.h"

namespace {

// Channels run from 0 to 255 and are premultiplied by alpha, as cairo stores them. For the opaque
// colours used here that changes nothing.
struct Pixel {
    int r, g, b, a;
};

// A 100 x 100 ring with 10-point strokes (radius 45 about (50, 50)): blue track, green arc,
// drawn at 2 pixels per point as a screen would.
class RingDrawing : public ProcessTest {
protected:
    static constexpr int kScale = 2;
    void SetUp() override
    {
        ProcessTest::SetUp();
        ring = rt::create<CircularProgressView>();
        ring->setFrame(CGRectMake(0, 0, 100, 100));
        ring->setTrackWidth(10);
        ring->setProgressWidth(10);
        ring->setRoundedCornersWidth(0);
        ring->setFillColor(UIColor::clearColor().get());
        ring->setTrackColor(UIColor::colorWithRed(0, 0, 1, 1).get());
        ring->setProgressColor(UIColor::greenColor().get());
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100 * kScale, 100 * kScale));
    }
    void TearDown() override
    {
        ring = nullptr; // before the process ends
        ProcessTest::TearDown();
    }
    void draw()
    {
        cairo_t* cr = cairo_create(surface.get());
        // Wipes the surface first, so a test that draws twice does not see the earlier arc through
        // the later one.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // Scaling comes after the wipe and lets the ring draw in points while the surface holds
        // twice as many pixels each way.
        cairo_scale(cr, kScale, kScale);
        ring->drawInto(cr);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixel memory is read directly.
        cairo_surface_flush(surface.get());
    }
    // The pixel under a point in points.
    Pixel at(double x, double y) const
    {
        cairo_surface_t* s = surface.get();
        int px = static_cast<int>(x * kScale), py = static_cast<int>(y * kScale);
        // The stride is in bytes and may exceed the visible row, so the row is found on the byte
        // pointer before the cast to 32-bit pixels.
        auto* row = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
        uint32_t v = reinterpret_cast<uint32_t*>(row)[px];
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff),
                static_cast<int>(v >> 24)};
    }
    // The pixel on the ring's centre line at `degrees` clockwise from 12 o'clock.
    Pixel onRing(double degrees, double r = 45) const
    {
        // Angle 0 points up and y grows downwards, hence sine for x and minus cosine for y: 90
        // degrees gives (95, 50).
        double a = degrees * std::numbers::pi / 180;
        return at(50 + r * std::sin(a), 50 - r * std::cos(a));
    }
    // Exact values accept only fully covered pixels, so sample points must keep clear of
    // antialiased edges.
    static bool isGreen(Pixel p) { return p.g == 255 && p.r == 0 && p.b == 0 && p.a == 255; }
    static bool isBlue(Pixel p) { return p.b == 255 && p.r == 0 && p.g == 0 && p.a == 255; }

    struct Destroy {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    rt::Ref<CircularProgressView> ring;
    std::unique_ptr<cairo_surface_t, Destroy> surface;
};

TEST_F(RingDrawing, SixtyPercentArcEndsAt216DegreesClockwiseFromTwelve)
{
    // 0.6 of 360 degrees is 216, and the samples at 212 and 220 lie on either side of it.
    ring->setProgress(0.6);
    draw();
    for (double deg : {3.0, 90.0, 180.0, 212.0})
        EXPECT_TRUE(isGreen(onRing(deg))) << deg;
    for (double deg : {220.0, 270.0, 357.0})
        EXPECT_TRUE(isBlue(onRing(deg))) << deg;
    // Flat ends: just past the end, on the arc's centre line, is track.
    EXPECT_TRUE(isBlue(onRing(218)));
    // The stroke spans 10 points: inside at 41 and 49 from the centre, not at 38 or 52.
    EXPECT_TRUE(isGreen(onRing(90, 41)));
    EXPECT_TRUE(isGreen(onRing(90, 49)));
    EXPECT_EQ(onRing(90, 38).a, 0);
    EXPECT_EQ(at(50, 50).a, 0); // a clear fill leaves the middle transparent
}

TEST_F(RingDrawing, RoundCapsReachPastTheArcsEnds)
{
    // A round cap reaches half its width, 5 points, past the end. At radius 45 that is about 6.4
    // degrees, so 218 and -2 are covered and 230 is not.
    ring->setRoundedCornersWidth(10);
    ring->setProgress(0.6);
    draw();
    EXPECT_TRUE(isGreen(onRing(218)));
    EXPECT_TRUE(isGreen(onRing(-2)));
    EXPECT_TRUE(isBlue(onRing(230)));
}

TEST_F(RingDrawing, NegativeProgressRunsCounterClockwise)
{
    // The arc covers 0 to -90 degrees, so -85 is inside it and -100 beyond.
    ring->setProgress(-0.25);
    draw();
    EXPECT_TRUE(isGreen(onRing(-45)));
    EXPECT_TRUE(isGreen(onRing(-85)));
    EXPECT_TRUE(isBlue(onRing(45)));
    EXPECT_TRUE(isBlue(onRing(-100)));
}

TEST_F(RingDrawing, ZeroShowsTheTrackAloneAndFullShowsTheWholeArc)
{
    ring->setProgress(0);
    draw();
    // Half a degree either side of twelve would reveal a stub at zero progress or a gap at full.
    for (double deg : {0.5, 90.0, 359.5})
        EXPECT_TRUE(isBlue(onRing(deg))) << deg;
    ring->setProgress(1);
    draw();
    for (double deg : {0.5, 90.0, 180.0, 359.5})
        EXPECT_TRUE(isGreen(onRing(deg))) << deg;
}

TEST_F(RingDrawing, FillColourFillsTheDiscBeneathTheStrokes)
{
    ring->setFillColor(UIColor::redColor().get());
    ring->setProgress(0.25);
    draw();
    Pixel middle = at(50, 50);
    EXPECT_EQ(middle.r, 255);
    EXPECT_EQ(middle.a, 255);
    EXPECT_TRUE(isGreen(onRing(45)));
    EXPECT_TRUE(isBlue(onRing(180)));
    // The corner is about 68 points from the centre, beyond the ring's outer edge at 50.
    EXPECT_EQ(at(2, 2).a, 0); // outside the ring
}

} // namespace
