#pragma once
// A fixture giving each test a device of its own: a fresh temporary root with a virtual
// clock, removed afterwards, and helpers to place raw bytes at device paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <foundation/Device.h>

class TempDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/dw-foundation-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = std::filesystem::canonical(tmpl);
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
    }
    void TearDown() override
    {
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path hostPath(const std::string& devicePath) const { return m_root / std::filesystem::path(devicePath).relative_path(); }

    void place(const std::string& devicePath, const std::string& bytes) const
    {
        const auto p = hostPath(devicePath);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string contents(const std::string& devicePath) const
    {
        std::ifstream in(hostPath(devicePath), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::filesystem::path m_root;
};
