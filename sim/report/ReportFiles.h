#pragma once
// ReportFiles: where a run's night report goes (a page, a JSON file, or both) and writing
// them. check() tries each path the way the writer will (a temporary file beside it, removed
// again), so a command can refuse a bad path before the run; write() writes each whole or not
// at all, the page and the JSON each replacing a regular file only. A failure names the path
// ("cannot write PATH: why").
#include <filesystem>
#include <optional>

#include <foundation/Result.h>

#include "NightReport.h"

namespace sim::report {

struct ReportFiles {
    std::optional<std::filesystem::path> page, json;

    bool wanted() const { return page || json; }
    [[nodiscard]] static platform::Status check(const std::filesystem::path& path);
    [[nodiscard]] platform::Status write(const NightReport& report) const;
};

} // namespace sim::report
