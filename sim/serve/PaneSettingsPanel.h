#pragma once
// PaneSettingsPanel: the SettingsPanel of `serve`: the device's settings pane kept open in a
// Settings process of its own (`duskwell serve --pane-process DEVICE`, a PaneHost), started
// without a shell, spoken to in JSON lines over pipes. One request at a time; an answer that
// does not come within the timeout, or a process that has gone, ends that process (it is
// killed by its own id and reaped) and answers 503; the next request starts a fresh one, which
// reads the preference file anew. The process ends with the panel.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "SettingsPanel.h"

namespace sim::serve {

class PaneSettingsPanel final : public SettingsPanel {
public:
    PaneSettingsPanel(std::filesystem::path program, std::filesystem::path device,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    ~PaneSettingsPanel() override;

    Description describe() override;
    std::optional<ControlError> change(const std::string& key, const nlohmann::json& value) override;
    std::optional<ControlError> respring() override;

    // The text a control takes for a JSON value (true → "true", 0.5 → "0.5"), or nothing for a
    // value of no control's kind.
    static std::optional<std::string> controlText(const nlohmann::json& value);

private:
    using Answer = std::variant<nlohmann::json, ControlError>;
    Answer request(const nlohmann::json& line);
    bool start(std::string& problem);
    std::optional<nlohmann::json> readLine(std::chrono::steady_clock::time_point deadline, std::string& problem);
    void end();

    std::filesystem::path m_program, m_device;
    const std::chrono::milliseconds m_timeout;
    std::mutex m_mutex;
    pid_t m_pid = -1;
    int m_toPane = -1, m_fromPane = -1;
    std::string m_buffer;
};

} // namespace sim::serve
