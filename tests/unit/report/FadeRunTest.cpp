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

// `under` with `over` painted on it at `alpha` (and, within that, at `inner` over black), by cairo.
render::Surface paintedOver(const render::Surface& under, const render::Surface& over, double alpha, double inner = 1)
{
    render::Surface within = render::Surface::create(over.width(), over.height());
    cairo_t* cr = cairo_create(within.get());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, over.get(), 0, 0);
    cairo_paint_with_alpha(cr, inner);
    cairo_destroy(cr);
    render::Surface out = render::Surface::create(under.width(), under.height());
    cr = cairo_create(out.get());
    cairo_set_source_surface(cr, under.get(), 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, within.get(), 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

TEST(FadeRun, TakesAnAlphaAsTheCompositorDoesAndBlendsAsItPaintsOver)
{
    // Alphas between the 8-bit steps, as an animation presents them: cairo hands pixman 16 bits
    // of which the mask keeps the top 8 (0.3 is 76, where rounding 0.3 × 255 would give 77).
    const render::Surface black = filled(1, 1, 0xff000000u), white = filled(1, 1, 0xffffffffu);
    for (double alpha : {0.3, 0.123, 0.5, 0.51, 0.7, 0.9, 0.999}) {
        const render::Surface out = paintedOver(black, white, alpha);
        EXPECT_EQ(FadeRun::level(alpha), out.pixel(0, 0) & 0xff) << alpha;
    }
    for (int m : {1, 77, 128, 200, 254}) {
        for (int u = 0; u < 256; u += 51) {
            for (int v = 0; v < 256; v += 17) {
                const render::Surface under = filled(1, 1, 0xff000000u | static_cast<uint32_t>(u) * 0x010101u);
                const render::Surface over = filled(1, 1, 0xff000000u | static_cast<uint32_t>(v) * 0x010101u);
                const auto expected = paintedOver(under, over, m / 255.0).pixel(0, 0) & 0xff;
                EXPECT_EQ(FadeRun::blended(static_cast<uint8_t>(u), static_cast<uint8_t>(v), static_cast<uint8_t>(m)), expected)
                    << v << " on " << u << " at " << m;
            }
        }
    }
}

TEST(FadeRun, ItsEndsAreThePictureAndBlackAndItsExposureIsPaidOnce)
{
    const render::Surface picture = filled(9, 7, 0xffc08040u);
    sim::report::FrameScan scan;
    scan.rows(picture);
    scan.measure(picture);
    FadeRun fade({}, FadeRun::Picture{&picture, &scan, {}});
    EXPECT_EQ(fade.hash({255}), scan.hash());
    EXPECT_DOUBLE_EQ(fade.light({255}), scan.light());
    EXPECT_EQ(fade.hash({0}), 0u);
    EXPECT_EQ(fade.light({0}), 0.0);
    EXPECT_NE(fade.hash({128}), fade.hash({127}));
    EXPECT_LT(fade.light({128}), scan.light() / 2); // the panel's light is not linear in the value

    // The frame at 128 for 2 s: each lit pixel gets the light of its scaled picture, once.
    const render::Surface half = filled(9, 7, 0xff000000u | uint32_t{FadeRun::scaled(0xc0, 128)} << 16 | uint32_t{FadeRun::scaled(0x80, 128)} << 8 | FadeRun::scaled(0x40, 128));
    sim::report::FrameScan halfScan;
    halfScan.rows(half);
    halfScan.measure(half);
    EXPECT_DOUBLE_EQ(fade.light({128}), halfScan.light());
    sim::report::ExposureMap map(9, 7), expected(9, 7);
    fade.owe({128}, 2);
    fade.payInto(map);
    fade.payInto(map);
    expected.add(halfScan, 2);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_NEAR(map.at(x, y), expected.at(x, y), 1e-12) << x << ", " << y;
}

// A picture of colours that change along the rows and down them, a pixel in three black, and
// its last rows of one colour (so that runs of a colour go on from row to row).
render::Surface pattern(int w, int h, uint32_t seed)
{
    render::Surface s = render::Surface::create(w, h);
    auto* px = reinterpret_cast<uint32_t*>(s.mutableData());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x * 37 + y * 11) + seed) * 2654435761u;
            px[y * s.stride() / 4 + x] = y >= h - 3                                  ? 0xff000000u | (seed * 0x203040u)
                                         : (x + y + static_cast<int>(seed)) % 3 != 0 ? 0xff000000u | (v >> 8)
                                                                                     : 0xff000000u;
        }
    s.markDirty();
    return s;
}

TEST(FadeRun, OverAPictureItsFramesAreThoseTheCompositorPaints)
{
    // A view (and, nested, what is inside it at an alpha of its own) coming in over a picture:
    // each frame, its light and its exposure are those of the picture cairo paints.
    const int w = 11, h = 9;
    const render::Surface under = pattern(w, h, 1), over = pattern(w, h, 2);
    sim::report::FrameScan underScan, overScan;
    underScan.rows(under);
    underScan.measure(under);
    overScan.rows(over);
    overScan.measure(over);
    FadeRun fade({}, FadeRun::Picture{&over, &overScan, {}}, FadeRun::Picture{&under, &underScan, {}});
    EXPECT_EQ(fade.hash({0}), underScan.hash());
    EXPECT_EQ(fade.hash({255}), overScan.hash());
    EXPECT_DOUBLE_EQ(fade.light({0}), underScan.light());
    EXPECT_DOUBLE_EQ(fade.light({255}), overScan.light());
    EXPECT_NE(fade.hash({128}), fade.hash({128, 64}));

    struct Case {
        FadeRun::Levels levels;
        double seconds;
    };
    sim::report::ExposureMap map(w, h), expected(w, h);
    for (const Case& c : {Case{{128}, 2}, Case{{40, 200}, 0.5}, Case{{230, 96}, 1}}) {
        SCOPED_TRACE(std::to_string(c.levels.outer) + "/" + std::to_string(c.levels.inner));
        const render::Surface frame = paintedOver(under, over, c.levels.outer / 255.0, c.levels.inner / 255.0);
        EXPECT_EQ(fade.differenceFrom(frame, c.levels), 0);
        sim::report::FrameScan frameScan;
        frameScan.rows(frame);
        frameScan.measure(frame);
        EXPECT_NEAR(fade.light(c.levels), frameScan.light(), frameScan.light() * 1e-12);
        fade.owe(c.levels, c.seconds);
        expected.add(frameScan, c.seconds);
    }
    fade.payInto(map);
    fade.payInto(map);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(map.at(x, y), expected.at(x, y), 1e-12) << x << ", " << y;
    // A frame off the model by more than a rounding is told as such.
    const render::Surface wrong = paintedOver(under, over, 0.6);
    EXPECT_GT(fade.differenceFrom(wrong, {128}), 2);
}

#if defined(DW_EXTENSION)

// The night the figures are compared on: the face up at 1 s, over the lock screen or over black,
// faded by its timer, woken by taps (a fade in and a fade out each), at a brightness that is
// full or not (then the layer and its face fade at alphas of their own), a notification's quick look,
// whose closing fades the face in under a layer held at full alpha, and the layer leaving when
// the phone is unplugged.
constexpr const char* kNightSteps = "at 1 sleep\n"
                                    "at 30 tap 187 600\nat 60 tap 187 600\n"
                                    "at 70 notify com.example.mail \"Mail\" \"Mail\" \"Message\" id m1\n"
                                    "at 100 dump controller.isAsleep\nat 110 unplug\nat 112 dump controller.isAsleep\n";

// The figures of the night, and of its stretches on screen, how many stood a second or more with
// a picture blended from a fade's rather than one of their own.
struct NightFigures {
    nlohmann::json figures;
    size_t drawn = 0, longBlended = 0;
};

NightFigures reportOf(const std::string& lockScreen, const std::string& brightness, const std::string& steps, bool withoutDrawing)
{
    const std::string text = "device iphone-x\ndate 2026-12-18 23:00\nbattery charging 0.6\nlock-screen " + lockScreen + "\npref brightness " + brightness +
                             "\nboot\n" + steps;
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
    const sim::report::NightReport& report = night.report();
    NightFigures found{report.figures(), report.framesDrawn, 0};
    for (const sim::report::ShownFrame& shown : report.shown)
        found.longBlended += shown.end - shown.start >= 1 && report.thumbnails[shown.picture].png.empty();
    return found;
}

TEST(FadeRun, ANightsFiguresAreThoseOfEveryFrameDrawn)
{
    // Over the lock screen or over black, and with the face at the layer's own alpha (full
    // brightness), where it shows at that alpha within the layer at it; and a night of one tap
    // at a brightness whose fade out shows the face unchanged at its first refresh.
    struct Night {
        const char *lockScreen, *brightness, *steps;
    };
    for (auto [lockScreen, brightness, steps] : {Night{"boot", "0.7", kNightSteps}, Night{"later", "0.7", kNightSteps}, Night{"later", "1", kNightSteps},
                                                 Night{"boot", "0.4", "at 1 sleep\nat 30 tap 187 600\n"}}) {
        SCOPED_TRACE(std::string("lock-screen ") + lockScreen + ", brightness " + brightness + ", " + steps);
        const NightFigures foundOnce = reportOf(lockScreen, brightness, steps, true), foundAll = reportOf(lockScreen, brightness, steps, false);
        const nlohmann::json &once = foundOnce.figures, &all = foundAll.figures;
        const size_t drawnOnce = foundOnce.drawn, drawnAll = foundAll.drawn;
        // Under a third of the frames are drawn: the quick look's entry moves and must be, but
        // not its frames while only an invisible ring fills, and each fade (its closing too,
        // under the layer held at full alpha) is found from its pictures.
        EXPECT_LT(drawnOnce * 3, drawnAll);
        // The figures are those of the frames drawn, to the digits the report gives.
        auto expectSame = [](const nlohmann::json& found, const nlohmann::json& drawn) {
            const double value = drawn.get<double>();
            EXPECT_NEAR(found.get<double>(), value, value * 1e-8 + 2e-9);
        };
        ASSERT_GT(all["light"]["dose"].get<double>(), 0);
        expectSame(once["light"]["dose"], all["light"]["dose"]);
        EXPECT_EQ(once["light"]["litSeconds"], all["light"]["litSeconds"]);
        expectSame(once["exposure"]["max"], all["exposure"]["max"]);
        EXPECT_EQ(once["exposure"]["part"], all["exposure"]["part"]);
        // A frame the night came back to by another fade (the face at the end of each) is one
        // frame, which stood for all its stretches.
        EXPECT_EQ(once["sampling"]["distinctFrames"], all["sampling"]["distinctFrames"]);
        EXPECT_EQ(once["longestFrames"], all["longestFrames"]);
        // Every frame that stood a second was drawn, and hovers as its own picture.
        EXPECT_EQ(foundOnce.longBlended, 0u);
        for (const char* state : {"face", "faded", "quick look", "leaving"}) {
            SCOPED_TRACE(state);
            if (!all["byState"]["layer"].contains(state))
                continue;
            expectSame(once["byState"]["layer"][state]["dose"], all["byState"]["layer"][state]["dose"]);
            EXPECT_EQ(once["byState"]["layer"][state]["seconds"], all["byState"]["layer"][state]["seconds"]);
        }
    }
}

#endif

} // namespace
