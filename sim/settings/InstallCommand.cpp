/*
 * Installs the project by making the folder the process's current device, letting the layout copy
 * into it, then clearing the current device again. The status is 0 when installed, 1 when the
 * layout fails and 2 when the folder cannot be had.
 */
#include "InstallCommand.h"

#include <ostream>
#include <system_error>

#include <foundation/Device.h>
#include <layout/DuskwellLayout.h>

namespace sim {

int InstallCommand::run(const std::filesystem::path& device, const ProjectFiles& files, std::ostream& out, std::ostream& err)
{
    std::error_code ec;
    std::filesystem::create_directories(device, ec);
    // This check decides, not the creation's error code, so an existing folder passes and a plain
    // file at that path fails.
    if (!std::filesystem::is_directory(device, ec)) {
        err << "duskwell install: " << device.string() << ": no device folder can be made there\n";
        return 2;
    }
    platform::Device::setCurrent(std::make_unique<platform::Device>(device, std::make_unique<platform::VirtualClock>()));
    int status = 0;
    if (const auto bolts = DuskwellLayout(platform::Device::current()).installAll(files)) {
        out << "installed the extension, " << *bolts << " bolt images and the settings pane in " << device.string() << "\n";
    } else {
        err << "duskwell install: " << bolts.error().message << "\n";
        status = 1;
    }
    platform::Device::setCurrent(nullptr);
    return status;
}

} // namespace sim
