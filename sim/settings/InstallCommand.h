#pragma once
// InstallCommand: lays the project out in a device folder as a phone's package would
// (springboard::DeviceLayout): the extension with its filter naming SpringBoard, the bolt
// images, and the settings pane bundle with its Settings entry. A missing device folder is
// made; a failure names the file and answers 1, with what was already copied left in place.
#include <filesystem>
#include <iosfwd>

namespace sim {

struct ProjectFiles {
    std::filesystem::path extensionLibrary; // libDuskwell.so
    std::filesystem::path assetsFolder;     // the source tree's assets/Duskwell
    std::filesystem::path paneBundle;       // DuskwellPrefs.bundle
    std::filesystem::path paneEntry;        // DuskwellPrefs.plist, the Settings entry
};

class InstallCommand {
public:
    static int run(const std::filesystem::path& device, const ProjectFiles& files, std::ostream& out, std::ostream& err);
};

} // namespace sim
