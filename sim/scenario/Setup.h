#pragma once
// Setup: what a scenario fixes before its process starts, one typed field per setup line. A
// field left empty (an empty optional, an empty list) means the line was not given and the
// runner keeps the device's own default. Repeatable lines keep their order and their line
// numbers, so that a runner's own errors can point at them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Arg.h"
#include "DateTime.h"
#include "DeviceModel.h"

namespace scenario {

enum class BatteryState { Unknown, Unplugged, Charging, Full };
enum class PrefFormat { Xml, Binary, Raw };
enum class ProcessKind { SpringBoard, Application };

std::optional<BatteryState> batteryStateNamed(std::string_view name); // unknown, unplugged, ...
std::optional<PrefFormat> prefFormatNamed(std::string_view name);     // xml, binary, raw

inline constexpr std::string_view kSpringBoardExecutable = "/System/Library/CoreServices/SpringBoard.app/SpringBoard";

struct BatterySetting {
    BatteryState state = BatteryState::Unknown;
    std::optional<double> level; // in [-1, 1]; absent: the device's level stays
};

struct PrefEntry {
    std::string key;
    Arg value; // boolean, integer, real, string, date or data
    int line = 0;
};

struct PrefFile {
    std::string path; // as written: relative paths are relative to the scenario's folder
    PrefFormat format = PrefFormat::Raw;
    int line = 0;
};

struct FileCopy {
    std::string devicePath; // absolute, on the device
    std::string from;       // as written, like PrefFile::path
    int line = 0;
};

struct IconEntry {
    std::string bundleId;
    std::optional<std::string> path; // absent: the application has no icon
    int line = 0;
};

struct Setup {
    DeviceModel device = defaultDeviceModel();
    std::optional<DateTime> date; // wall clock at time 0, in the scenario's time zone
    std::optional<std::string> timeZone;
    std::optional<std::string> locale;
    std::optional<std::string> systemVersion;
    std::optional<BatterySetting> battery;

    // The preference file: without pref-file, the pref lines make it (no lines: no file); with
    // pref-file, the pref lines are set on top of the file's contents.
    std::vector<PrefEntry> prefs;
    std::optional<PrefFile> prefFile; // absent: no file to start from

    // The process's first argument; absent (`executable none`): no arguments at all.
    std::optional<std::string> executable = std::string(kSpringBoardExecutable);
    ProcessKind process = ProcessKind::SpringBoard;

    std::vector<FileCopy> files;
    std::vector<std::string> removals; // device paths
    std::vector<IconEntry> icons;

    std::optional<bool> orientationLock;
    std::optional<bool> locked;
    std::optional<bool> listControllerAtBoot; // list-controller boot|later
    std::optional<bool> lockScreenAtBoot;     // lock-screen boot|later
};

} // namespace scenario
