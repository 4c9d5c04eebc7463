#include "Device.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    m_rootFd = ::open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Device::~Device()
{
    if (m_rootFd >= 0)
        ::close(m_rootFd);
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

int Device::openBeneathRoot(const std::string& devicePath, int flags) const
{
    const std::string relative = std::filesystem::path(devicePath).relative_path().string();
    const char* beneath = relative.empty() ? "." : relative.c_str();
    if (m_rootFd >= 0) {
        struct open_how how {};
        how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (;;) {
            long fd = ::syscall(SYS_openat2, m_rootFd, beneath, &how, sizeof how);
            if (fd >= 0)
                return static_cast<int>(fd);
            if (errno == EINTR || errno == EAGAIN)
                continue;
            if (errno != ENOSYS)
                return -1;
            break; // an older kernel: resolve in user space instead
        }
    }
    auto path = resolve(devicePath);
    return path ? ::open(path->c_str(), flags | O_CLOEXEC | O_NOFOLLOW) : -1;
}

} // namespace platform
