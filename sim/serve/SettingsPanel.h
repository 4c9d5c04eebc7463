#pragma once
// SettingsPanel: the settings pane beside the phone, as the page shows and changes it.
// describe() answers the pane's sections top to bottom, each with its header's texts (or
// none) and its rows: the kind ("switch", "slider", "colour", "link"), the key, the texts, a
// slider's range and the value the control shows now. change() makes a change through the
// control bound to the key, as the user's toggle, slide or pick would, so the control itself
// writes the preference file; respring() taps the pane's link. Failures are answered, never
// thrown: 400 a value the control cannot take, 404 no such key, 503 the pane not answering.
// Thread-safe: the HTTP threads call it directly, since the pane is not the phone's process.
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "Controls.h"

namespace sim::serve {

class SettingsPanel {
public:
    using Description = std::variant<nlohmann::json, ControlError>;

    virtual ~SettingsPanel() = default;
    virtual Description describe() = 0;
    virtual std::optional<ControlError> change(const std::string& key, const nlohmann::json& value) = 0;
    virtual std::optional<ControlError> respring() = 0;
};

} // namespace sim::serve
