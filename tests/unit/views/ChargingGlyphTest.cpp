// The two charging rings: what each is made of, where layout puts ring and bolt, the level
// they show (at once for the small one, filled over time for the large one), the bolt file
// chosen by the screen's scale and the tint rule.
#include <cmath>
#include <numbers>
#include <ostream>

#include <runtime/MessageSend.h>
#include <views/ChargingGlyphParts.h>
#include <views/DuskwellAnimatedGlyphView.h>
#include <views/DuskwellChargingViewController.h>

#include "ViewsFixture.h"

namespace {

using views_test::ViewsTest;

// Converts radians and keeps the sign, so a ring at progress -1 gives -360.
double degrees(const CircularProgressView* ring) { return ring->sweepAngle() * 180 / std::numbers::pi; }
// A null colour compares as false instead of crashing. The components are compared exactly, which
// suits values that are passed through without arithmetic.
bool sameColour(const UIColor* c, double r, double g, double b, double a)
{
    return c && c->red == r && c->green == g && c->blue == b && c->alpha == a;
}

class Charging : public ViewsTest {
protected:
    // Drops both references held by the fixture. They are null in tests that create only one of
    // the two, which is harmless here.
    void releaseObjects() override
    {
        small = nullptr;
        glyph = nullptr;
    }
    rt::Ref<DuskwellChargingViewController> small;
    rt::Ref<DuskwellAnimatedGlyphView> glyph;
};

TEST_F(Charging, SmallRingIsAThinGreenRingAtEightyPercentUnderItsBolt)
{
    small = rt::create<DuskwellChargingViewController>();
    UIView* view = small->view();
    CircularProgressView* ring = small->batteryIndicator();
    UIImageView* bolt = small->boltImageView();
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(bolt, nullptr);
    // The count is asserted before the list is indexed. The order matters too: later subviews draw
    // over earlier ones, so the bolt has to come second.
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[0].get(), ring);
    EXPECT_EQ(view->subviews()[1].get(), bolt);
    EXPECT_EQ(ring->frame(), view->bounds()); // made over the view's bounds at the time

    // This is the starting value, before any updateBattery message has been sent.
    EXPECT_EQ(ring->progress(), 0.8);
    EXPECT_EQ(ring->trackWidth(), 3);
    EXPECT_EQ(ring->progressWidth(), 3);
    EXPECT_EQ(ring->roundedCornersWidth(), 0);
    EXPECT_TRUE(sameColour(ring->fillColor(), 0, 0, 0, 0));
    EXPECT_TRUE(sameColour(ring->trackColor(), 0, 1, 0, 0.2));
    EXPECT_TRUE(sameColour(ring->progressColor(), 0, 1, 0, 1));
    EXPECT_TRUE(sameColour(bolt->tintColor(), 0, 1, 0, 1));
    EXPECT_EQ(bolt->contentMode(), UIViewContentModeScaleAspectFit);

    // The bolt takes half of each side and is centred: 20 / 2 = 10 wide, with (20 - 10) / 2 = 5
    // left on each side. The view's own origin does not appear in the expected frames, because
    // subview frames are relative to their parent.
    view->setFrame(CGRectMake(231.25, 250.667, 20, 20));
    // Lays out at once, so the frames can be read without running the clock.
    view->layoutIfNeeded();
    EXPECT_EQ(ring->frame(), CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(bolt->frame(), CGRectMake(5, 5, 10, 10));
}

TEST_F(Charging, LargeRingIsAWideEmptyRingWithTheBoltInItsUpperMiddle)
{
    glyph = rt::create<DuskwellAnimatedGlyphView>();
    CircularProgressView* ring = glyph->batteryIndicator();
    UIImageView* bolt = glyph->boltImageView();
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(glyph->subviews().size(), 2u);
    EXPECT_EQ(glyph->subviews()[0].get(), ring);
    EXPECT_EQ(glyph->subviews()[1].get(), bolt);
    // Unlike the small ring, this one has no size until the first layout.
    EXPECT_EQ(ring->frame(), CGRectZero);
    EXPECT_EQ(ring->progress(), 0);
    EXPECT_EQ(ring->trackWidth(), 10);
    EXPECT_EQ(ring->progressWidth(), 10);
    EXPECT_EQ(ring->roundedCornersWidth(), 0);
    EXPECT_TRUE(sameColour(ring->trackColor(), 0, 1, 0, 0.2));
    EXPECT_EQ(bolt->contentMode(), UIViewContentModeScaleAspectFit);

    // Width and height differ so that a mix-up of the two shows. The bolt's side is 187.5 / 4 =
    // 46.875, its left edge 93.75 - 23.4375 = 70.3125 and its top 101.5 / 4 = 25.375.
    glyph->setFrame(CGRectMake(93.75, 270.667, 187.5, 101.5));
    glyph->layoutIfNeeded();
    EXPECT_EQ(ring->frame(), CGRectMake(0, 0, 187.5, 101.5));
    // The bolt's height follows the width, its top the height.
    EXPECT_EQ(bolt->frame(), CGRectMake(187.5 / 2 - 187.5 / 8, 101.5 / 4, 187.5 / 4, 187.5 / 4));
}

// The parameter is a float like the device's level, so the loss of precision in 0.6f is part of
// the test.
class BatteryLevels : public Charging, public ::testing::WithParamInterface<float> {};

TEST_P(BatteryLevels, SmallRingShowsTheLevelAtOnceUnclamped)
{
    device().batteryLevel = GetParam();
    small = rt::create<DuskwellChargingViewController>();
    rt::send<void>(small.get(), DW_SEL("updateBattery"));
    CircularProgressView* ring = small->batteryIndicator();
    // The level is widened, not rounded: 0.6f becomes about 0.60000002, and comparing with the
    // double 0.6 would fail. No tested level equals the starting 0.8, so a ring that was never
    // updated fails here.
    EXPECT_EQ(ring->progress(), static_cast<double>(GetParam()));
    EXPECT_DOUBLE_EQ(degrees(ring), 360.0 * static_cast<double>(GetParam()));
    // No animation may be left running, since the value has to be set directly.
    EXPECT_EQ(ring->runningAnimations(), 0u);
}

// Full, empty (track only), the level of a device that cannot tell (a full counter-clockwise
// turn), and a level that is not exact in single precision.
INSTANTIATE_TEST_SUITE_P(Levels, BatteryLevels, ::testing::Values(1.0f, 0.0f, -1.0f, 0.6f));

TEST_F(Charging, AnimateBatteryEmptiesTheRingThenFillsItEaseOutAfterADelay)
{
    glyph = rt::create<DuskwellAnimatedGlyphView>();
    CircularProgressView* ring = glyph->batteryIndicator();
    // Starts from a nonzero value, otherwise the emptying checked below could not be seen.
    ring->setProgress(0.3);
    rt::send<void>(glyph.get(), DW_SEL("animateBattery"));
    EXPECT_EQ(ring->progress(), 0);

    // The fill waits 0.4 seconds and then runs for 0.5, ending at 0.9.
    runUntil(0.39);
    EXPECT_EQ(ring->progress(), 0);
    runUntil(0.4);
    EXPECT_EQ(ring->progress(), 0);
    // Ease-out follows 1 - (1 - t)², with t = (0.65 - 0.4) / 0.5 = 0.5, which gives 0.75 of the
    // level 0.6, or 0.45.
    runUntil(0.65); // half the time: three quarters of the way
    EXPECT_NEAR(ring->progress(), 0.75 * 0.6, 1e-6);
    runUntil(0.9);
    // The end value must be the widened level exactly, with no rounding left over from the curve.
    EXPECT_EQ(ring->progress(), static_cast<double>(0.6f));
    EXPECT_NEAR(degrees(ring), 216, 1e-4);
    EXPECT_EQ(ring->runningAnimations(), 0u);
}

TEST_F(Charging, ASecondAnimateBatteryRestartsFromEmptyWithoutStoppingTheFirst)
{
    glyph = rt::create<DuskwellAnimatedGlyphView>();
    CircularProgressView* ring = glyph->batteryIndicator();
    rt::send<void>(glyph.get(), DW_SEL("animateBattery"));
    // The first fill is 0.4 of the way through its time here, at about 0.64 * 0.6 = 0.384.
    runUntil(0.6);
    EXPECT_GT(ring->progress(), 0);

    // The first fill keeps the target it started with, so this new level reaches only the second
    // one. That one waits until 1.0 and ends at 1.5.
    device().batteryLevel = 0.9f;
    rt::send<void>(glyph.get(), DW_SEL("animateBattery"));
    EXPECT_EQ(ring->progress(), 0);
    EXPECT_EQ(ring->runningAnimations(), 2u);

    // At 0.75 the first fill has t = 0.7 and shows 0.91 * 0.6 = 0.546, although the ring was
    // emptied at 0.6.
    runUntil(0.75); // the first still writes during the second's delay
    EXPECT_GT(ring->progress(), 0.5);
    runUntil(0.9);
    EXPECT_EQ(ring->progress(), static_cast<double>(0.6f));
    EXPECT_EQ(ring->runningAnimations(), 1u);
    runUntil(1.5);
    EXPECT_EQ(ring->progress(), static_cast<double>(0.9f));
    EXPECT_EQ(ring->runningAnimations(), 0u);
}

TEST_F(Charging, TintKeepsTheColoursOwnAlphaExceptOnTheTrack)
{
    // An alpha of 0.7 differs from both 1 and the track's 0.2, so each part shows which rule it
    // follows. The local reference keeps the colour alive while its plain pointer is sent.
    auto colour = UIColor::colorWithRed(1, 0.5, 0, 0.7);
    small = rt::create<DuskwellChargingViewController>();
    glyph = rt::create<DuskwellAnimatedGlyphView>();
    rt::send<void>(small.get(), DW_SEL("setGlyphTintColour:"), colour.get());
    rt::send<void>(glyph.get(), DW_SEL("setGlyphTintColour:"), colour.get());
    for (auto [ring, bolt] : {std::pair{small->batteryIndicator(), small->boltImageView()}, std::pair{glyph->batteryIndicator(), glyph->boltImageView()}}) {
        EXPECT_TRUE(sameColour(ring->trackColor(), 1, 0.5, 0, 0.2));
        EXPECT_TRUE(sameColour(ring->progressColor(), 1, 0.5, 0, 0.7));
        EXPECT_TRUE(sameColour(bolt->tintColor(), 1, 0.5, 0, 0.7));
        EXPECT_TRUE(sameColour(ring->fillColor(), 0, 0, 0, 0));
    }
}

// Needs no device or view, so it runs without the fixture. A whole scale loses its decimals,
// giving 2 and not 2.0, while 1.5 keeps them.
TEST(BoltImagePath, NamesTheScaleAsANumbersText)
{
    EXPECT_EQ(duskwell::ChargingGlyphParts::boltImagePath(2.0), "/Library/Application Support/Duskwell/bolt@2x.png");
    EXPECT_EQ(duskwell::ChargingGlyphParts::boltImagePath(3.0), "/Library/Application Support/Duskwell/bolt@3x.png");
    EXPECT_EQ(duskwell::ChargingGlyphParts::boltImagePath(1.5), "/Library/Application Support/Duskwell/bolt@1.5x.png");
}

struct BoltCase {
    const char* name;
    double scale;
    bool install2x, install3x;
    // Null and empty differ: null writes nothing, while an empty string writes a file of zero
    // bytes.
    const char* broken2x; // when set: the bytes of bolt@2x.png instead of the shipped image
    bool expectBolt;
};
// GoogleTest finds this through the namespace of BoltCase, so it must stay beside the type.
// Failures then show the case name instead of raw bytes.
void PrintTo(const BoltCase& c, std::ostream* os) { *os << c.name; }

class BoltFiles : public Charging, public ::testing::WithParamInterface<BoltCase> {};

TEST_P(BoltFiles, TheScalesFileGivesATemplateBoltOtherwiseNone)
{
    const BoltCase& c = GetParam();
    // The scale and the files are set up before the views are created, so the choice of bolt file
    // sees them.
    device().screen.scale = c.scale;
    if (c.install2x)
        installBolt("bolt@2x.png");
    if (c.install3x)
        installBolt("bolt@3x.png");
    if (c.broken2x)
        putFile(std::string(views_test::kBoltFolder) + "bolt@2x.png", c.broken2x);

    small = rt::create<DuskwellChargingViewController>();
    glyph = rt::create<DuskwellAnimatedGlyphView>();
    for (UIImageView* bolt : {small->boltImageView(), glyph->boltImageView()}) {
        UIImage* image = bolt->image();
        // There is no fallback to another scale: the broken 2x cases have a good 3x file installed
        // and still expect no image, and a screen at 3 does not use the 2x file.
        if (!c.expectBolt) {
            EXPECT_EQ(image, nullptr);
            // Moves on instead of returning, so the second view and the ring checks below are
            // still reached.
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->renderingMode(), UIImageRenderingModeAlwaysTemplate);
        EXPECT_TRUE(bolt->drawsAsTemplate());
    }
    // With or without a bolt, the ring is there.
    EXPECT_NE(small->batteryIndicator(), nullptr);
    EXPECT_NE(glyph->batteryIndicator(), nullptr);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BoltFiles,
                         ::testing::Values(BoltCase{"scale2", 2, true, true, nullptr, true},
                                           BoltCase{"scale3", 3, true, true, nullptr, true},
                                           BoltCase{"scale3_only_2x_installed", 3, true, false, nullptr, false},
                                           BoltCase{"none_installed", 2, false, false, nullptr, false},
                                           BoltCase{"empty_file", 2, false, true, "", false},
                                           BoltCase{"not_a_png", 2, false, true, "GIF89a this is no PNG", false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
