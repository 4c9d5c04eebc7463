#pragma once
// InstallCommand: lays the project out in a device folder as a phone's package would
// (DuskwellLayout): the extension with its filter naming SpringBoard, the bolt
// images, and the settings pane bundle with its Settings entry. A missing device folder is
// made; a failure names the file and answers 1, with what was already copied left in place.
#include <filesystem>
#include <iosfwd>

#include <layout/ProjectFiles.h>

namespace sim {

class InstallCommand {
public:
    static int run(const std::filesystem::path& device, const ProjectFiles& files, std::ostream& out, std::ostream& err);
};

} // namespace sim
