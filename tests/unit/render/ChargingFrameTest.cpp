// The extension's charging animation as a picture: SpringBoard boots with the real extension,
// and a frame early in the animation is compared with the same instant drawn without the
// layer's other children.
#include <cstdlib>
#include <filesystem>

#include <layout/DuskwellLayout.h>
#include <pictures/Snapshot.h>
#include <runtime/MessageSend.h>
#include <springboard/Host.h>

#include "RenderFixture.h"

#ifdef DW_EXTENSION

namespace {

class ChargingFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        springboard::Host::end();
        char pattern[] = "/tmp/dw-render-charging-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        auto& device = platform::Device::current();
        device.screen.scale = 1; // an iPhone X in points: quick to draw
        device.batteryState = 1;
        device.batteryLevel = 0.6f;
        const sim::DuskwellLayout layout(device);
        ASSERT_TRUE(layout.installExtension(DW_EXTENSION));
        ASSERT_TRUE(layout.installBoltImages(DW_ASSETS));
    }
    void TearDown() override
    {
        springboard::Host::end();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static Id controller() { return rt::send<Id>(objc_getClass("DuskwellSystemController"), DW_SEL("sharedInstance")); }
    // The view of one of the controller's child view controllers.
    static UIView* childView(const char* getter)
    {
        Id child = rt::send<Id>(controller().get(), sel_registerName(getter));
        return rt::sendAs<UIView>(child.get(), DW_SEL("view")).get();
    }
    static size_t differingPixels(const render::Surface& a, const render::Surface& b)
    {
        size_t n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    std::filesystem::path m_root;
};

// Plugged in on the lock screen, the layer comes up black with the glyph. Its other children
// start at alpha 1 but nobody has seen them: they must not show and fade out as the layer
// fades in.
TEST_F(ChargingFrame, TheFirstAnimationShowsOnlyTheGlyphOverTheRisingLayer)
{
    springboard::Host& host = springboard::Host::boot({});
    ASSERT_NE(controller().get(), nullptr);
    host.setBattery(2, 0.6f);
    host.runFor(0.1);

    UIView* layer = rt::sendAs<UIView>(controller().get(), DW_SEL("view")).get();
    ASSERT_NE(layer, nullptr);
    EXPECT_GT(layer->presentedAlpha(), 0.0); // under way: a ghost would show now
    EXPECT_LT(layer->presentedAlpha(), 1.0);
    const char* children[] = {"timeDisplay", "chargingView", "indicatorView", "notificationView"};
    for (const char* getter : children) {
        UIView* child = childView(getter);
        ASSERT_NE(child, nullptr) << getter;
        EXPECT_EQ(child->presentedAlpha(), 0.0) << getter;
    }

    const render::Surface frame = sim::takePicture();
    for (const char* getter : children)
        childView(getter)->setHidden(true);
    const render::Surface glyphOnly = sim::takePicture();
    EXPECT_EQ(differingPixels(frame, glyphOnly), 0u);
    // The frame does show the layer: without it the picture is another.
    layer->setHidden(true);
    EXPECT_GT(differingPixels(glyphOnly, sim::takePicture()), 1000u);
}

} // namespace

#endif
