#pragma once
// BootOptions: how a host process starts. The same options serve every relaunch of it.
#include <optional>
#include <string>
#include <vector>

namespace springboard {

inline constexpr const char* kSpringBoardExecutable = "/System/Library/CoreServices/SpringBoard.app/SpringBoard";

enum class ProcessKind {
    SpringBoard, // the home- and lock-screen process, with all of the host's classes
    Application, // an application: the toolkit's classes only, none of SpringBoard's
};

// An application's icon: a picture file on the device, or none for an application without one.
struct IconEntry {
    std::string bundleId;
    std::optional<std::string> pictureFile;
};

struct BootOptions {
    std::vector<std::string> arguments{kSpringBoardExecutable}; // may be empty
    ProcessKind kind = ProcessKind::SpringBoard;
    // The executable image the extension filters are matched against. Left empty: the last
    // path component of the first argument, or, with no arguments, "SpringBoard" for a
    // SpringBoard process (whose image does not change with its arguments) and none for an
    // application.
    std::optional<std::string> imageName;
    bool startsLocked = true;
    // Whether the notification list controller is made at boot; otherwise it comes when the
    // host is asked for it (Host::makeListController), or never.
    bool listControllerAtBoot = true;
    // Whether the lock screen appears at boot; otherwise it first appears when asked to
    // (Host::showLockScreen), at a wake or when the device locks.
    bool lockScreenAtBoot = true;
    bool orientationLock = false;
    std::vector<IconEntry> icons;

    // The last path component of the first argument, or "" without arguments.
    std::string executableName() const;
    std::string filterImageName() const;
};

} // namespace springboard
