// The host's own screens as pictures: what a run shows when the extension does nothing.
#include <cstdlib>
#include <filesystem>

#include <pictures/Snapshot.h>
#include <render/PictureFile.h>
#include <render/PngEncoder.h>
#include <springboard/Host.h>

#include "RenderFixture.h"

namespace {

class HostScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        springboard::Host::end();
        char pattern[] = "/tmp/dw-render-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        platform::Device::current().screen.scale = 1; // an iPhone X in points: quick to draw
    }
    void TearDown() override
    {
        springboard::Host::end();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    springboard::Host& boot(std::vector<springboard::IconEntry> icons = {})
    {
        springboard::BootOptions options;
        options.icons = std::move(icons);
        return springboard::Host::boot(options);
    }
    static SBDashBoardViewController& lockScreen()
    {
        SBDashBoardViewController* controller = springboard::Host::current()->state().lockScreen.get();
        if (!controller)
            throw std::logic_error("no lock screen");
        return *controller;
    }
    static CGRect onScreen(UIView* v) { return {v->convertPointToView({0, 0}, nullptr), v->bounds().size}; }
    static Rgba at(const render::Surface& s, CGPoint p) { return toRgba(s.pixel(static_cast<int>(p.x), static_cast<int>(p.y))); }

    std::filesystem::path m_root;
};

TEST_F(HostScreens, ASleepingDisplayIsBlack)
{
    boot().requestSleep();
    render::Surface s = sim::takePicture();
    for (int y = 0; y < s.height(); y += 7)
        for (int x = 0; x < s.width(); x += 7)
            ASSERT_EQ(s.pixel(x, y), 0xff000000u) << x << ", " << y;
}

TEST_F(HostScreens, TheLockScreenClockShowsTheDeviceTimeWhenThePictureIsTaken)
{
    springboard::Host& host = boot(); // 21:05 on the device's clock
    host.runFor(125);                 // nothing happens meanwhile
    render::Surface s = sim::takePicture();
    EXPECT_EQ(lockScreen().timeLabel()->text(), "9:07");
    EXPECT_EQ(lockScreen().dateLabel()->text(), "Friday, December 18");
    const CGRect time = onScreen(lockScreen().timeLabel());
    double brightest = 0;
    for (double y = time.minY(); y < time.maxY(); ++y)
        for (double x = time.minX(); x < time.maxX(); ++x)
            brightest = std::max(brightest, at(s, {x, y}).b);
    EXPECT_GT(brightest, 0.95); // white text over the dusk
}

TEST_F(HostScreens, RestyledKeypadKeysShowTheirCircleViewByItsCornerRadius)
{
    springboard::Host& host = boot();
    host.showKeypad();
    SBPasscodeNumberPadButton* key = host.state().keypadButtons.at(4).get();
    ASSERT_NE(key, nullptr);
    // Just inside the key's top-left corner: outside the host's round key, inside a square
    // rounded by 7.8 points.
    const CGRect frame = onScreen(key);
    const CGPoint corner{frame.minX() + 3.5, frame.minY() + 3.5}, outside{frame.minX() - 2, frame.minY() + 3.5};
    const CGPoint tip{frame.minX() + 0.5, frame.minY() + 0.5}; // cut off by the rounding
    render::Surface round = sim::takePicture();
    EXPECT_NEAR(at(round, corner).g, at(round, outside).g, 0.02);
    // The restyle: numbers and letters hidden, a faint square.
    for (auto& weak : host.state().keypadButtons) {
        SBPasscodeNumberPadButton* k = weak.get();
        k->numberLabel()->setHidden(true);
        k->lettersLabel()->setHidden(true);
        k->circleView()->setAlpha(0.1);
        k->circleView()->layer()->setCornerRadius(7.8);
    }
    render::Surface square = sim::takePicture();
    const CGPoint middle{frame.midX(), frame.midY()};
    EXPECT_GT(at(square, corner).g, at(square, outside).g + 0.015);
    EXPECT_NEAR(at(square, tip).g, at(square, outside).g, 0.01);
    EXPECT_NEAR(at(square, corner).g, at(square, middle).g, 0.03); // one flat tile, no number on it
    EXPECT_LT(at(square, middle).g, at(round, middle).g);         // fainter than the host's own keys
}

TEST_F(HostScreens, TheHomeScreenShowsTheApplicationsOwnPictures)
{
    // A red picture for one application, first on the home screen.
    render::Surface red = render::Surface::create(60, 60);
    cairo_t* cr = cairo_create(red.get());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_TRUE(render::PictureFile::write(m_root / "red.png", render::PngEncoder::encode(red.get()).value()));
    springboard::Host& host = boot({{"com.example.red", std::string("/red.png")}});
    host.unlock();
    render::Surface s = sim::takePicture();
    const auto& tiles = host.world().homeScreen->subviews(); // the wallpaper, then the first icon
    ASSERT_GT(tiles.size(), 1u);
    const CGRect first = onScreen(tiles[1].get());
    EXPECT_RGB_NEAR(at(s, {first.midX(), first.midY()}), 1, 0, 0, 0.01);
}

TEST_F(HostScreens, AnAlertIsALightPanelInTheMiddleOverADimmedScreen)
{
    springboard::Host& host = boot();
    const render::Surface before = sim::takePicture();
    host.showAlert("Low Battery");
    const render::Surface s = sim::takePicture();
    const CGPoint centre{375 / 2.0, 812 / 2.0 - 30}, edge{10, 700};
    EXPECT_GT(at(s, centre).r, 0.95);
    EXPECT_LT(at(s, edge).g, at(before, edge).g); // dimmed around it
}

} // namespace
