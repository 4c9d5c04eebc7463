#pragma once
// TimePanel: what the page's time controls reach, called on the HTTP threads: the live phone's
// recording (LiveRecording) or the transport of a played scenario (ScenarioSession).
// describe() answers GET /time, act() a POST /time with its JSON body (checked strictly, as the
// controls' are), download() GET /time/scenario. The live phone's controls and pane say what
// they did through the hooks, on the thread each names, so that a recording keeps it; for a
// played scenario, readOnly() is true and the phone's controls and pane are refused.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sim::serve {

struct TimeReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string fileName; // a download's name; empty: shown, not saved
};

class TimePanel {
public:
    virtual ~TimePanel() = default;
    virtual bool readOnly() const = 0;
    virtual TimeReply describe() = 0;
    virtual TimeReply act(std::string_view body) = 0;
    virtual TimeReply download() = 0;

    // On the main thread, right after a control acted (`body`: its checked arguments).
    virtual void controlDone(std::string_view /*name*/, std::string_view /*body*/) {}
    // On an HTTP thread, after the pane took a change or its respring link was tapped.
    virtual void settingChanged(const std::string& /*key*/, const nlohmann::json& /*value*/) {}
    virtual void respringDone() {}
};

} // namespace sim::serve
