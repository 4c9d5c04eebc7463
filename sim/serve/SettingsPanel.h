#pragma once
// SettingsPanel: the settings pane beside the phone, as the page shows and changes it. Its
// methods run on the phone's main thread. describe() answers the pane's sections top to
// bottom, each with its header's texts (or none) and its rows: the kind ("switch", "slider",
// "colour", "link"), the key, the texts, a slider's range and the value the control shows
// now. change() makes a change through the control bound to the key, as the user's toggle,
// slide or pick would, so the control itself writes the preference file; respring() taps the
// pane's link.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Controls.h"

namespace sim::serve {

class SettingsPanel {
public:
    virtual ~SettingsPanel() = default;
    virtual nlohmann::json describe() = 0;
    // Nothing when the change was made; otherwise why not (404 no such key, 400 a value the
    // control cannot take, 503 the preference file could not be written).
    virtual std::optional<ControlError> change(const std::string& key, const nlohmann::json& value) = 0;
    virtual void respring() = 0;
};

} // namespace sim::serve
