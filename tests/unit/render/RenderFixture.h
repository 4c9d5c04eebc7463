#pragma once
// A fresh device with a small screen and a fresh process for each test, and helpers to build
// windows and views by hand and read back the pixels of a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/RunLoop.h>
#include <render/Renderer.h>
#include <uikit/UIWindow.h>

struct Rgba {
    double r, g, b, a; // 0...1, premultiplied as stored
};

inline Rgba toRgba(uint32_t p)
{
    return {((p >> 16) & 0xff) / 255.0, ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0, (p >> 24) / 255.0};
}

class RenderTest : public ::testing::Test {
protected:
    // Points of the test screen, and its scale.
    virtual double screenWidth() const { return 40; }
    virtual double screenHeight() const { return 40; }
    virtual double screenScale() const { return 1; }

    void SetUp() override
    {
        char tmpl[] = "/tmp/duskwell-render-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        m_root = dir;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        auto& screen = platform::Device::current().screen;
        screen.width = screenWidth();
        screen.height = screenHeight();
        screen.scale = screenScale();
        platform::Process::start({});
    }
    void TearDown() override
    {
        m_windows.clear();
        platform::Process::endCurrent();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    const std::filesystem::path& root() const { return m_root; }

    // A visible window covering the screen, kept by the fixture.
    UIWindow* window(UIColor* background, double level = 0)
    {
        auto w = rt::create<UIWindow>();
        if (!w)
            throw std::logic_error("no window");
        w->setWindowLevel(level);
        w->setBackgroundColor(background);
        w->setHidden(false);
        m_windows.push_back(w);
        return w.get();
    }
    template <class T = UIView>
    static rt::Ref<T> view(CGRect frame, UIColor* background = nullptr)
    {
        auto v = rt::create<T>();
        if (!v)
            throw std::logic_error("no view");
        v->setFrame(frame);
        v->setBackgroundColor(background);
        return v;
    }

    static render::Surface render() { return render::Renderer().renderScreen(); }
    // The colour at a point of the screen (in points), read from the pixel under it.
    static Rgba at(const render::Surface& s, double x, double y)
    {
        const double scale = platform::Device::current().screen.scale;
        return toRgba(s.pixel(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor(y * scale))));
    }

    static void runUntil(double seconds) { platform::RunLoop::main().runUntil(platform::nanos(seconds)); }

private:
    std::filesystem::path m_root;
    std::vector<rt::Ref<UIWindow>> m_windows;
};

#define EXPECT_RGB_NEAR(c, R, G, B, tol)          \
    do {                                          \
        const Rgba c_ = (c);                      \
        EXPECT_NEAR(c_.r, (R), (tol)) << "red";   \
        EXPECT_NEAR(c_.g, (G), (tol)) << "green"; \
        EXPECT_NEAR(c_.b, (B), (tol)) << "blue";  \
    } while (0)
