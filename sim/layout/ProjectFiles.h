#pragma once
// ProjectFiles: the files the command lays into a device, found where the build or an install
// put them beside the running program: <prefix>/bin/duskwell finds the extension library, the
// settings pane bundle and its Settings entry in <prefix>/lib/duskwell, and the extension's
// images in <prefix>/share/duskwell/Duskwell. The build tree has the same shape, so the built
// command and an installed one find their files the same way. Nothing is checked here: a
// missing file is reported, naming it, when it is laid out.
#include <filesystem>

namespace sim {

struct ProjectFiles {
    std::filesystem::path extensionLibrary; // libDuskwell.so
    std::filesystem::path assetsFolder;     // the bolt images
    std::filesystem::path paneBundle;       // DuskwellPrefs.bundle
    std::filesystem::path paneEntry;        // DuskwellPrefs.plist, the Settings entry

    // The files of the tree whose bin/ holds `executable`.
    static ProjectFiles besideProgram(const std::filesystem::path& executable);
    // The files beside the running program (/proc/self/exe).
    static ProjectFiles besideThisProgram();
};

} // namespace sim
