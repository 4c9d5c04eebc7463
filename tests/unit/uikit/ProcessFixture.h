#pragma once
// A fresh device (temporary folder, virtual clock at 0) and a fresh process for each test, so
// run-loop events, windows, display links and classes never leak from one test to the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/RunLoop.h>

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/duskwell-uikit-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        m_root = dir;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        platform::Process::start({});
    }
    void TearDown() override
    {
        platform::Process::endCurrent();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static double now() { return loop().now(); }
    // Runs every event due up to `seconds` of run-loop time, then stands the clock there.
    static void runUntil(double seconds) { loop().runUntil(platform::nanos(seconds)); }

private:
    std::filesystem::path m_root;
};
