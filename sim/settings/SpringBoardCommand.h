#pragma once
// SpringBoardCommand: the SpringBoard stand-in as a program of its own on a device folder, in
// wall-clock time. It boots the host with the extensions the device's filters name, receives
// Darwin posts from the device's other programs (DarwinSocketTransport) and runs until SIGINT,
// SIGTERM or SIGHUP. A respring (exitAndRelaunch:) makes it a new program image: the host ends
// (its extensions are unloaded, its socket goes) and the program executes itself again with the
// same arguments, so the extension loads afresh and reads its options anew; the relaunch count
// travels in the environment (DUSKWELL_SPRINGBOARD_RELAUNCHES).
//
// It keeps a status file in the device, /var/run/springboard.json, replaced whole after every
// boot and at the end: {"pid", "relaunches", "running", "hooks": {row: installed},
// "loadedLibraries", "loadErrors", "observing": [Darwin names]}.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

class SpringBoardCommand {
public:
    static constexpr const char* kStatusFile = "/var/run/springboard.json";
    static constexpr const char* kRelaunchVariable = "DUSKWELL_SPRINGBOARD_RELAUNCHES";

    // `argv`: the program's own arguments, to execute again with on a respring.
    SpringBoardCommand(std::filesystem::path device, std::vector<std::string> argv, std::ostream& out, std::ostream& err)
        : m_device(std::move(device)), m_argv(std::move(argv)), m_out(out), m_err(err)
    {
    }
    int run();

private:
    int run(unsigned relaunches);
    void writeStatus(bool running) const;
    [[noreturn]] void relaunch(unsigned relaunches);

    std::filesystem::path m_device;
    std::vector<std::string> m_argv;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace sim
