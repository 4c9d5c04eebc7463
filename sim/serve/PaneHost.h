#pragma once
// PaneHost: the settings pane kept open in a Settings process of its own, for the page beside
// the phone. The Settings app stand-in's own pieces do the work: the pane bundle is loaded from
// the device by its Settings entry (PaneBundle), its controller made and asked for its
// specifiers once, its controls read (PaneControls) and operated as the user does
// (ControlInput); Darwin posts travel to the device's other programs (DarwinSocketTransport),
// so the link's respring reaches the SpringBoard that `serve` runs.
//
// It talks JSON lines on its input and output: first {"ready": true} (or {"error": ...} and
// exit status 1 when the pane does not load), then one answer per request line:
//   {"op": "describe"}                    → {"sections": [{"title", "subtitle", "rows": [...]}]}
//   {"op": "set", "key": K, "value": V}   → {"ok": true} (V is what `duskwell settings set`
//                                            takes: "true", "0.5", "#rrggbb")
//   {"op": "respring"}                    → {"ok": true}
// and {"status": 400 | 404 | 503, "error": ...} for a request it refuses or that fails. It
// ends at the end of its input.
#include <filesystem>
#include <iosfwd>

#include <nlohmann/json.hpp>

namespace sim {
class PaneControls;
}

namespace sim::serve {

class PaneHost {
public:
    static int run(const std::filesystem::path& device, std::istream& in, std::ostream& out);

    // The pane's sections and rows as describe answers them.
    static nlohmann::json describe(const PaneControls& pane);
    static nlohmann::json handle(const PaneControls& pane, const std::string& line);
};

} // namespace sim::serve
