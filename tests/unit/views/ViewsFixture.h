#pragma once
// A fresh device (temporary folder, virtual clock at 0, a 375 x 812 screen at scale 3, UTC,
// en_US, battery at 60 %) and a fresh process for every test, so classes, windows, display
// links and run-loop events never leak between tests. Objects a test keeps in the fixture
// are let go before its process ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <cairo.h>

#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/PropertyListFile.h>
#include <foundation/RunLoop.h>
#include <host/PreferenceFile.h>
#include <uikit/UIImage.h>

namespace views_test {

inline constexpr const char* kBoltFolder = "/Library/Application Support/Duskwell/";

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/dw-views-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        auto device = std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>());
        device->screen = {"iphone-x", 375, 812, 3};
        device->timeZone = "UTC";
        device->locale = "en_US";
        device->batteryLevel = 0.6f;
        platform::Device::setCurrent(std::move(device));
        platform::Process::start({});
    }
    void TearDown() override
    {
        releaseObjects();
        platform::Process::endCurrent();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // Fixtures that keep objects let them go here, while their classes still exist.
    virtual void releaseObjects() {}

    static platform::Device& device() { return platform::Device::current(); }
    static double now() { return platform::RunLoop::main().now(); }
    // Runs every event due up to `seconds` of run-loop time, then stands the clock there.
    static void runUntil(double seconds) { platform::RunLoop::main().runUntil(platform::nanos(seconds)); }

    void putFile(const std::string& devicePath, const std::string& bytes) const
    {
        const auto host = m_root / std::filesystem::path(devicePath).relative_path();
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }
    // Copies a shipped bolt image ("bolt@2x.png") into the device's bolt folder.
    void installBolt(const std::string& name) const
    {
        std::ifstream in(std::string(DUSKWELL_ASSETS) + "/Duskwell/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name << " is missing from assets";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        putFile(kBoltFolder + name, bytes.str());
    }
    static void setPreference(const std::string& key, platform::PropertyList value)
    {
        ASSERT_TRUE(platform::PropertyListFile::setValue(duskwell::kPreferenceFilePath, key, std::move(value)));
    }

private:
    std::filesystem::path m_root;
};

// A width x height image at scale 1 painted by `paint` with cairo.
template <class Paint>
rt::Ref<UIImage> paintedImage(int width, int height, Paint paint)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return rt::make<UIImage>(s, 1.0);
}

inline rt::Ref<UIImage> solidImage(int width, int height, double r, double g, double b, double a = 1)
{
    return paintedImage(width, height, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_paint(cr);
    });
}

} // namespace views_test
