#pragma once
// SpringBoardCommand: the SpringBoard stand-in as a program of its own on a device folder, in
// wall-clock time. It boots the host with the extensions the device's filters name, receives
// Darwin posts from the device's other programs (DarwinSocketTransport) and runs until SIGINT,
// SIGTERM or SIGHUP. A respring (exitAndRelaunch:) makes it a new program image: the host ends
// (its extensions are unloaded, its socket goes) and the program executes itself again with the
// same arguments, so the extension loads afresh and reads its options anew; the relaunch count
// travels in the environment (DUSKWELL_SPRINGBOARD_RELAUNCHES).
//
// One SpringBoard runs on a device at a time: it holds a lock on /var/run/springboard.lock
// for its whole life, across its respring's exec too (the descriptor is inherited, named in
// DUSKWELL_SPRINGBOARD_LOCK_FD, and taken over by the new image), and a second one on the
// same device is refused. The lock goes with the process however it ends, even by SIGKILL.
//
// It keeps a status file in the device, /var/run/springboard.json, replaced whole after every
// boot and at the end: {"pid", "relaunches", "running", "hooks": {row: installed},
// "loadedLibraries", "loadErrors", "observing": [Darwin names]}. A SpringBoard killed outright
// leaves it saying "running": true, so its "running" holds only while the lock is held and
// its pid lives; printStatus reads it that way.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <foundation/FileLock.h>

namespace sim {

class SpringBoardCommand {
public:
    static constexpr const char* kStatusFile = "/var/run/springboard.json";
    static constexpr const char* kLockFile = "/var/run/springboard.lock";
    static constexpr const char* kRelaunchVariable = "DUSKWELL_SPRINGBOARD_RELAUNCHES";
    static constexpr const char* kLockVariable = "DUSKWELL_SPRINGBOARD_LOCK_FD";

    // `argv`: the program's own arguments, to execute again with on a respring.
    SpringBoardCommand(std::filesystem::path device, std::vector<std::string> argv, std::ostream& out, std::ostream& err)
        : m_device(std::move(device)), m_argv(std::move(argv)), m_out(out), m_err(err)
    {
    }
    int run();

    // Prints the device's status file with "running" true only while a SpringBoard runs on
    // it (the lock is held and the pid lives). 0 when one runs, 1 when none does, 2 when the
    // device folder does not exist.
    static int printStatus(const std::filesystem::path& device, std::ostream& out, std::ostream& err);
    // The current device's SpringBoard lock, taken without waiting for another holder (a
    // status probe's instant is waited out), or taken over from the image this one replaced;
    // its error() says why it is not held. Nothing when the device's run folder cannot be made.
    static std::optional<platform::FileLock> lockDevice();

private:
    int run(unsigned relaunches);
    bool takeDeviceLock();
    void writeStatus(bool running) const;
    [[noreturn]] void relaunch(unsigned relaunches);

    std::filesystem::path m_device;
    std::vector<std::string> m_argv;
    std::ostream& m_out;
    std::ostream& m_err;
    platform::FileLock m_lock;
};

} // namespace sim
