/*
 * Gives every test a device of its own in a new folder under /tmp, with a process started as the
 * Preferences app. The file helpers work at two levels: placeBytes and fileBytes handle the raw
 * file on the host, while placePreferences and stored go through the property list code by device
 * path. A test can thus place broken bytes and see how they read. A fixture that extends SetUp or
 * TearDown has to call the ones here, the first before it uses root.
 */
#pragma once
// A fresh device (temporary folder, virtual clock) and a fresh process for each test, with
// helpers to place the preference file and read it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListFile.h>

class PaneFixture : public ::testing::Test {
protected:
    static constexpr const char* kDomain = "com.emberfinch.duskwellprefs";
    static constexpr const char* kFile = "/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist";

    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/dw-prefixui-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = std::filesystem::canonical(tmpl);
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        platform::Process::start({"/Applications/Preferences.app/Preferences"});
    }
    void TearDown() override
    {
        // The teardown reverses SetUp: the process ends while its device still exists, then the
        // device goes, then the folder.
        platform::Process::endCurrent();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    const std::filesystem::path& root() const { return m_root; }
    // relative_path drops the leading slash. Joining an absolute path would discard m_root, so
    // /var/mobile would mean the host's own folder and not the one inside the device.
    std::filesystem::path hostPath(const std::string& devicePath) const { return m_root / std::filesystem::path(devicePath).relative_path(); }

    void placeBytes(const std::string& bytes) const
    {
        const auto p = hostPath(kFile);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void placePreferences(const platform::PropertyList& value,
                          platform::PropertyListCodec::Format format = platform::PropertyListCodec::Format::Binary) const
    {
        // A failed assertion returns from this helper alone; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(platform::PropertyListFile::write(kFile, value, format));
    }
    std::string fileBytes() const
    {
        // A missing file gives an empty string, not an error.
        std::ifstream in(hostPath(kFile), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The file's dictionary as it reads now (nothing when it is missing or unreadable).
    platform::Result<platform::PropertyList> stored() const { return platform::PropertyListFile::read(kFile); }

private:
    std::filesystem::path m_root;
};
