#pragma once
// Device: what a phone's processes share and what outlives a respring: the folder that
// stands for its file system, its clock and wall-clock date, time zone, locale, system
// version, screen, and battery. Paths the system uses as they stand ("/var/mobile/...")
// resolve inside the folder and can never leave it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Clock.h"
#include "FileDescriptor.h"
#include "TemporaryFolder.h"

namespace platform {

struct ScreenModel {
    std::string name = "iphone-x";
    double width = 375, height = 812, scale = 3; // points and pixels per point
};

class Device {
public:
    Device(std::filesystem::path root, std::unique_ptr<Clock> clock);
    ~Device();

    // The device the current processes run on; there is always one (a temporary folder with a
    // virtual clock until a host sets another). The default's folder is removed when the
    // process that made it exits, even though the device itself is never destroyed.
    static Device& current();
    static void setCurrent(std::unique_ptr<Device> device);

    const std::filesystem::path& root() const { return m_root; }
    // A device path as a host path inside the root, or nothing when it would leave the root
    // (through "..", or a symbolic link that points outside).
    std::optional<std::filesystem::path> resolve(const std::string& devicePath) const;
    // Opens a device path for reading, resolved by the kernel beneath the root so that no
    // "..", absolute link or link swapped in meanwhile can leave it. -1 when it cannot.
    int openBeneathRoot(const std::string& devicePath, int flags) const;

    Clock& clock() const { return *m_clock; }

    // Wall-clock date: seconds since 1970 at clock time 0, plus the clock's time.
    double startDate = 1797627900; // 2026-12-18 21:05 UTC
    double currentDate() const { return startDate + m_clock->now(); }
    std::string timeZone = "UTC";
    std::string locale = "en_US";
    std::string systemVersion = "12.4";
    ScreenModel screen;
    int batteryState = 1; // 0 unknown, 1 unplugged, 2 charging, 3 full
    float batteryLevel = 0.6f;

private:
    std::filesystem::path m_root;
    std::unique_ptr<Clock> m_clock;
    TemporaryFolder m_ownedRoot; // the default device's folder; empty for a folder given
    FileDescriptor m_rootFd;
    friend struct DeviceDefault;
};

} // namespace platform
