#include "Device.h"

#include <cstdlib>
#include <system_error>

namespace platform {

namespace {
std::unique_ptr<Device>& slot()
{
    static auto* d = new std::unique_ptr<Device>;
    return *d;
}
} // namespace

struct DeviceDefault {
    static std::unique_ptr<Device> make()
    {
        char tmpl[] = "/tmp/duskwell-device-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        auto d = std::make_unique<Device>(dir ? dir : "/tmp", std::make_unique<VirtualClock>());
        d->m_ownsRoot = dir != nullptr;
        return d;
    }
};

Device::Device(std::filesystem::path root, std::unique_ptr<Clock> clock) : m_root(std::move(root)), m_clock(std::move(clock))
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(m_root, ec);
    if (!ec)
        m_root = canonical;
}

Device::~Device()
{
    if (m_ownsRoot) {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
}

Device& Device::current()
{
    if (!slot())
        slot() = DeviceDefault::make();
    return *slot();
}

void Device::setCurrent(std::unique_ptr<Device> device) { slot() = std::move(device); }

std::optional<std::filesystem::path> Device::resolve(const std::string& devicePath) const
{
    std::filesystem::path rel = std::filesystem::path(devicePath).relative_path().lexically_normal();
    // A normalised relative path that still begins with ".." climbs out of the root.
    if (!rel.empty() && *rel.begin() == "..")
        return std::nullopt;
    std::filesystem::path full = m_root / rel;
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(full, ec);
    if (ec)
        return std::nullopt;
    auto r = real.lexically_relative(m_root);
    if (r.empty() ? real != m_root : *r.begin() == "..")
        return std::nullopt;
    return real;
}

} // namespace platform
