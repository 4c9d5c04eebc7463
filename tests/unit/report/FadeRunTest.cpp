// A fade found from one picture against the same fade drawn and read frame by frame: the
// compositor's scaling, the frame at either end, and a night's figures both ways.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <report/ExposureMap.h>
#include <report/FadeRun.h>
#include <report/FrameScan.h>
#include <report/NightRecorder.h>
#include <run/ScenarioRunner.h>
#include <scenario/Parser.h>

namespace {

using sim::report::FadeRun;

render::Surface filled(int w, int h, uint32_t argb)
{
    render::Surface s = render::Surface::create(w, h);
    auto* px = reinterpret_cast<uint32_t*>(s.mutableData());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * s.stride() / 4 + x] = (x + y) % 3 ? 0xff000000u : argb;
    s.markDirty();
    return s;
}

TEST(FadeRun, ScalesEveryChannelAsPaintingOverBlackDoes)
{
    // A grey of each value painted over black at each 8-bit alpha, by cairo itself.
    for (int m : {0, 1, 77, 128, 200, 254, 255}) {
        for (int v = 0; v < 256; v += 15) {
            render::Surface grey = filled(1, 1, 0xff000000u | static_cast<uint32_t>(v) * 0x010101u);
            render::Surface out = render::Surface::create(1, 1);
            cairo_t* cr = cairo_create(out.get());
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            cairo_set_source_surface(cr, grey.get(), 0, 0);
            cairo_paint_with_alpha(cr, m / 255.0);
            cairo_destroy(cr);
            cairo_surface_flush(out.get());
            EXPECT_EQ(FadeRun::scaled(static_cast<uint8_t>(v), static_cast<uint8_t>(m)), out.pixel(0, 0) & 0xff) << v << " at " << m;
        }
    }
    EXPECT_EQ(FadeRun::level(0.4), 102);
    EXPECT_EQ(FadeRun::level(-1), 0);
    EXPECT_EQ(FadeRun::level(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(FadeRun, ItsEndsAreThePictureAndBlackAndItsExposureIsPaidOnce)
{
    const render::Surface picture = filled(9, 7, 0xffc08040u);
    sim::report::FrameScan scan;
    scan.rows(picture);
    scan.measure(picture);
    FadeRun fade({}, picture, scan, {});
    EXPECT_EQ(fade.hash(255), scan.hash());
    EXPECT_DOUBLE_EQ(fade.light(255), scan.light());
    EXPECT_EQ(fade.hash(0), 0u);
    EXPECT_EQ(fade.light(0), 0.0);
    EXPECT_NE(fade.hash(128), fade.hash(127));
    EXPECT_LT(fade.light(128), scan.light() / 2); // the panel's light is not linear in the value

    // The frame at 128 for 2 s: each lit pixel gets the light of its scaled picture, once.
    const render::Surface half = filled(9, 7, 0xff000000u | uint32_t{FadeRun::scaled(0xc0, 128)} << 16 | uint32_t{FadeRun::scaled(0x80, 128)} << 8 | FadeRun::scaled(0x40, 128));
    sim::report::FrameScan halfScan;
    halfScan.rows(half);
    halfScan.measure(half);
    EXPECT_DOUBLE_EQ(fade.light(128), halfScan.light());
    sim::report::ExposureMap map(9, 7), expected(9, 7);
    fade.owe(128, 2);
    fade.payInto(map);
    fade.payInto(map);
    expected.add(halfScan, 2);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_NEAR(map.at(x, y), expected.at(x, y), 1e-12) << x << ", " << y;
}

#if defined(DW_EXTENSION)

// The night the figures are compared on: the face up at 1 s, faded by its timer, woken by taps
// (a fade in and a fade out each), at a brightness that is not full, and a notification's quick
// look, whose closing fades the face in under a layer held at full alpha.
nlohmann::json reportOf(bool withoutDrawing, size_t& drawn)
{
    const std::string text = "battery charging 0.6\nlock-screen later\npref brightness 0.7\nboot\nat 1 sleep\n"
                             "at 30 tap 187 600\nat 60 tap 187 600\n"
                             "at 70 notify com.example.mail \"Mail\" \"Mail\" \"Message\" id m1\n"
                             "at 100 dump controller.isAsleep\n";
    auto parsed = scenario::parseScenario(text, "fades.scenario");
    EXPECT_TRUE(parsed.ok()) << parsed.report();
    sim::report::NightRecorderOptions nightOptions;
    nightOptions.fadesFromOnePicture = withoutDrawing;
    nightOptions.keysForUnchangedScreens = withoutDrawing;
    sim::report::NightRecorder night("fades.scenario", nightOptions);
    sim::RunOptions options;
    options.extensionLibrary = DW_EXTENSION;
    options.assetsFolder = DW_ASSETS;
    options.trace = sim::TraceFormat::None;
    options.observer = &night;
    std::ostringstream out, err;
    sim::ScenarioRunner runner(*parsed.scenario, options, out, err);
    EXPECT_EQ(runner.run(), 0) << err.str();
    drawn = night.report().framesDrawn;
    return night.report().figures();
}

TEST(FadeRun, ANightsFiguresAreThoseOfEveryFrameDrawn)
{
    size_t drawnOnce = 0, drawnAll = 0;
    const nlohmann::json once = reportOf(true, drawnOnce), all = reportOf(false, drawnAll);
    // Under half the frames are drawn: the quick look's entry moves and must be, but not its
    // frames while only an invisible ring fills, and each fade (its closing too, under the
    // layer held at full alpha) is found from one picture.
    EXPECT_LT(drawnOnce * 2, drawnAll);
    const double dose = all["light"]["dose"].get<double>();
    ASSERT_GT(dose, 0);
    EXPECT_NEAR(once["light"]["dose"].get<double>(), dose, dose * 0.002);
    EXPECT_EQ(once["light"]["litSeconds"], all["light"]["litSeconds"]);
    const double peak = all["exposure"]["max"].get<double>();
    EXPECT_NEAR(once["exposure"]["max"].get<double>(), peak, peak * 0.002);
    EXPECT_EQ(once["exposure"]["part"], all["exposure"]["part"]);
    for (const char* state : {"face", "faded", "quick look"}) {
        SCOPED_TRACE(state);
        const double d = all["byState"]["layer"][state]["dose"].get<double>();
        EXPECT_NEAR(once["byState"]["layer"][state]["dose"].get<double>(), d, d * 0.005 + 1e-9);
        EXPECT_EQ(once["byState"]["layer"][state]["seconds"], all["byState"]["layer"][state]["seconds"]);
    }
}

#endif

} // namespace
