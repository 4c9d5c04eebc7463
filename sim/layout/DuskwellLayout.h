#pragma once
// DuskwellLayout: lays the project into a device folder as the phone's package would, through
// the platform's springboard::DeviceLayout: the extension library as Duskwell.dylib with its
// filter naming the executables it loads into, the bolt images (bolt@<n>x.png) in the
// extension's support folder, and the settings pane bundle with its Settings entry.
// Every failure is an Error naming the file; what was copied before it stays.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <foundation/Device.h>
#include <springboard/DeviceLayout.h>

#include "ProjectFiles.h"

namespace sim {

class DuskwellLayout {
public:
    explicit DuskwellLayout(const platform::Device& device) : m_layout(device) {}

    // The library as Duskwell.dylib, its filter naming `executables`.
    [[nodiscard]] platform::Status installExtension(const std::filesystem::path& library,
                                                    const std::vector<std::string>& executables = {"SpringBoard"}) const;
    // Copies every bolt@<n>x.png of `assetsFolder`; answers how many there were.
    [[nodiscard]] platform::Result<size_t> installBoltImages(const std::filesystem::path& assetsFolder) const;
    // The extension for SpringBoard, its bolt images and the settings pane; answers how many
    // bolt images there were.
    [[nodiscard]] platform::Result<size_t> installAll(const ProjectFiles& files) const;

private:
    springboard::DeviceLayout m_layout;
};

} // namespace sim
