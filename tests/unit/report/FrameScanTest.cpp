// FrameScan against the plain reading of every pixel: the light, the lit pixels laid on an
// exposure map, and whether two frames are the same, on night-like frames (black, with lit
// strokes and runs of black inside lit rows, up to the last pixel of a row).
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include <report/ExposureMap.h>
#include <report/FrameScan.h>
#include <report/SrgbCurve.h>

namespace {

using sim::report::ExposureMap;
using sim::report::FrameScan;
using sim::report::SrgbCurve;

constexpr uint32_t kBlack = 0xff000000u;

render::Surface blackFrame(int w, int h)
{
    render::Surface s = render::Surface::create(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.mutableData() + static_cast<size_t>(y) * static_cast<size_t>(s.stride()));
        for (int x = 0; x < w; ++x)
            row[x] = kBlack;
    }
    s.markDirty();
    return s;
}

void put(render::Surface& s, int x, int y, uint32_t argb)
{
    reinterpret_cast<uint32_t*>(s.mutableData() + static_cast<size_t>(y) * static_cast<size_t>(s.stride()))[x] = argb;
    s.markDirty();
}

double plainLight(const render::Surface& s, int x, int y)
{
    const uint32_t p = s.pixel(x, y);
    return (SrgbCurve::decode8((p >> 16) & 0xff) + SrgbCurve::decode8((p >> 8) & 0xff) + SrgbCurve::decode8(p & 0xff)) / 3.0;
}

FrameScan scanned(const render::Surface& s)
{
    FrameScan scan;
    scan.rows(s);
    scan.measure(s);
    return scan;
}

// 37 pixels wide: runs of eight black pixels do not divide a row.
render::Surface nightFrame(unsigned seed)
{
    std::mt19937 random(seed);
    render::Surface s = blackFrame(37, 23);
    for (int i = 0; i < 60; ++i) {
        const int x = static_cast<int>(random() % 37), y = static_cast<int>(random() % 23);
        put(s, x, y, 0xff000000u | (random() & 0xffffffu));
    }
    put(s, 36, 5, 0xffffffffu); // the last pixel of a row
    put(s, 0, 22, 0xff010000u); // the first of the last row, hardly lit
    return s;
}

TEST(FrameScan, MeasuresWhatEveryPixelGives)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        render::Surface frame = nightFrame(seed);
        const FrameScan scan = scanned(frame);
        double sum = 0;
        size_t lit = 0;
        ExposureMap expected(37, 23), map(37, 23);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                if (frame.pixel(x, y) != kBlack) {
                    sum += plainLight(frame, x, y);
                    ++lit;
                }
        EXPECT_NEAR(scan.light(), sum / (37 * 23), 1e-15) << "seed " << seed;
        EXPECT_EQ(scan.litCount(), lit) << "seed " << seed;
        map.add(scan, 2.5);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                EXPECT_DOUBLE_EQ(map.at(x, y), frame.pixel(x, y) == kBlack ? 0.0 : plainLight(frame, x, y) * 2.5)
                    << "seed " << seed << " at " << x << ", " << y;
    }
    const FrameScan dark = scanned(blackFrame(37, 23));
    EXPECT_EQ(dark.light(), 0.0);
    EXPECT_EQ(dark.litCount(), 0u);
    ExposureMap other(36, 23);
    EXPECT_THROW(other.add(dark, 1), std::invalid_argument);
}

TEST(FrameScan, TellsFramesApartByAnyPixel)
{
    const render::Surface base = nightFrame(7);
    const FrameScan baseScan = scanned(base);
    EXPECT_TRUE(scanned(nightFrame(7)).sameAs(nightFrame(7), baseScan, base));
    EXPECT_EQ(scanned(nightFrame(7)).hash(), baseScan.hash());
    struct Change {
        const char* what;
        int x, y;
        uint32_t argb;
    };
    const Change changes[] = {
        {"a lit pixel of another colour", 36, 5, 0xfffffffeu},
        {"a lit pixel gone black", 36, 5, kBlack},
        {"a pixel lit in a black row", 3, 0, 0xff000001u},
        {"a pixel lit in a lit row", 35, 5, 0xff102030u},
    };
    for (const auto& c : changes) {
        render::Surface changed = nightFrame(7);
        if (c.y == 0)
            for (int x = 0; x < 37; ++x)
                put(changed, x, 0, kBlack); // the row is black before the change
        put(changed, c.x, c.y, c.argb);
        FrameScan scan;
        scan.rows(changed);
        EXPECT_FALSE(scan.sameAs(changed, baseScan, base)) << c.what;
        scan.measure(changed);
        EXPECT_NE(scan.hash(), baseScan.hash()) << c.what;
    }
    render::Surface narrower = blackFrame(36, 23);
    FrameScan narrowScan;
    narrowScan.rows(narrower);
    EXPECT_FALSE(narrowScan.sameAs(narrower, baseScan, base));
}

} // namespace
