#pragma once
// PanePicture: a PNG of the pane as the Settings app shows it: the controller's view in a
// window as wide as the device's screen and, so that every section shows, as tall as the
// pane's sections need (never shorter than the screen), drawn at the screen's scale. The file
// is written whole or not at all; a failure throws std::runtime_error naming it.
#include <filesystem>

#include <prefixui/PRXRootListController.h>

namespace sim {

class PanePicture {
public:
    static void write(PRXRootListController& controller, const std::filesystem::path& file);
};

} // namespace sim
