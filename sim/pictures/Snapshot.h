#pragma once
// Snapshots: the screen as it is now, as a PNG file. A picture is taken the way the screen
// itself is drawn, at the end of a turn of the main run loop: the turn's observers run first
// (the toolkit's layout pass, the host's clock), then the presented state is drawn.
#include <filesystem>

#include <foundation/Result.h>
#include <render/Surface.h>

namespace sim {

// Ends the current turn and draws the screen at the device's scale.
render::Surface takePicture();

// takePicture() written whole to `path`, or an Error naming the path (nothing is left behind
// then). A path that cannot be written is found before anything is drawn.
[[nodiscard]] platform::Status writeSnapshot(const std::filesystem::path& path);

} // namespace sim
