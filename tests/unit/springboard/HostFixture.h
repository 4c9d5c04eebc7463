/*
 * Gives each test its own device in a temporary folder and clears it away afterwards. The current
 * host and current device are shared by the whole process, so the fixture ends the host and
 * replaces the device around every test. A test normally installs its files, boots a host, and
 * then uses the helpers here to reach the host, its state and the extension's exported functions.
 */
#pragma once
// A fresh device (temporary folder, virtual clock) for every test, and helpers to install the
// test extension into it and to read what the extension noted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <foundation/Device.h>
#include <springboard/DeviceLayout.h>
#include <springboard/Host.h>

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends any host still running, so that none is left working on a device about to be
        // replaced.
        springboard::Host::end();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/dw-springboard-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
    }

    void TearDown() override
    {
        // The order matters: the host is ended while its device is still current, and the folder
        // is deleted only after the device is let go.
        springboard::Host::end();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static platform::Device& device() { return platform::Device::current(); }
    const std::filesystem::path& root() const { return m_root; }

    // Call this before booting, as libraries are loaded during the boot. The assertion inside
    // returns from this helper only; the test itself carries on after a failure.
    void installTestExtension(const std::vector<std::string>& executables = {"SpringBoard"}, const std::string& name = "TestExtension")
    {
        ASSERT_TRUE(springboard::DeviceLayout(device()).installExtension(DW_TEST_EXTENSION, name, executables));
    }

    // Usable only once a host is booted. It looks up the current host each time, so after another
    // boot it gives the new one.
    static springboard::Host& host() { return *springboard::Host::current(); }
    static const springboard::HostState& state() { return host().state(); }
    // The lock screen of a SpringBoard host (the test fails at once without one).
    static SBDashBoardViewController& lockScreen()
    {
        SBDashBoardViewController* controller = state().lockScreen.get();
        if (!controller)
            throw std::logic_error("no lock screen");
        return *controller;
    }

    static springboard::IncomingNotification notification(std::string identifier, std::optional<std::string> section = std::nullopt,
                                                      std::optional<std::string> title = std::nullopt)
    {
        springboard::IncomingNotification made;
        made.identifier = std::move(identifier);
        made.sectionIdentifier = std::move(section);
        made.title = std::move(title);
        return made;
    }

    // An exported function of the loaded test extension.
    template <class F>
    static F extension(const char* name)
    {
        // Null when there is no host or the symbol is not found. The cast is unchecked, so F has
        // to match the function's real signature.
        auto* symbol = springboard::Host::current() ? springboard::Host::current()->extensionSymbol(name) : nullptr;
        return reinterpret_cast<F>(symbol);
    }
    static std::string extensionLog()
    {
        auto log = extension<const char* (*)()>("DWTestLog");
        // The text used when the extension is absent is no event name, so a search for an expected
        // event fails and the message shows why.
        return log ? log() : "<not loaded>";
    }

private:
    std::filesystem::path m_root;
};
