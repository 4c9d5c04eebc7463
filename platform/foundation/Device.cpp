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
        // The slot is never destroyed (objects that outlive main may still ask for the device),
        // so the default's folder goes at exit instead.
        [[maybe_unused]] static const bool removedAtExit = std::atexit(removeAtExit) == 0;
        auto folder = TemporaryFolder::make("duskwell-device");
        auto d = std::make_unique<Device>(folder ? folder->path() : TemporaryFolder::base(), std::make_unique<VirtualClock>());
        if (folder)
            d->m_ownedRoot = std::move(*folder);
        return d;
    }
    static void removeAtExit()
    {
        if (slot())
            slot()->m_ownedRoot = TemporaryFolder();
    }
};

Device::Device(std::filesystem::path root, std::unique_ptr<Clock> clock) : m_root(std::move(root)), m_clock(std::move(clock))
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(m_root, ec);
    if (!ec)
        m_root = canonical;
    m_rootFd.reset(::open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

Device::~Device() = default;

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
    // The path without its leading slashes, relative to the root (no path object: this runs at
    // every read of a device file).
    const std::size_t start = devicePath.find_first_not_of('/');
    const char* beneath = start == std::string::npos ? "." : devicePath.c_str() + start;
    if (m_rootFd) {
        struct open_how how {};
        how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (;;) {
            long fd = ::syscall(SYS_openat2, m_rootFd.get(), beneath, &how, sizeof how);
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
