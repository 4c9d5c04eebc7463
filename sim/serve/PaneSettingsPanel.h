#pragma once
// PaneSettingsPanel: placeholder until the settings stand-in lands.
#include <memory>

#include "FrameHub.h"
#include "SettingsPanel.h"

namespace sim::serve {

class PaneSettingsPanel {
public:
    static std::unique_ptr<SettingsPanel> open(FrameHub&) { return nullptr; }
};

} // namespace sim::serve
