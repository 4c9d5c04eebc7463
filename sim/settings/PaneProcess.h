#pragma once
// PaneProcess: the settings pane run as the Settings app runs it, in a process of its own:
// `duskwell settings --device DEVICE ARGS...`, started without a shell (the arguments reach
// the program exactly as given) from the program named by DUSKWELL_COMMAND, or else this very
// program, and waited for. Its standard output is dropped; its standard error is kept for the
// caller's message.
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

struct PaneProcessResult {
    int exitStatus = -1; // -1 when it did not start or did not exit normally
    std::string errors;
};

class PaneProcess {
public:
    static PaneProcessResult run(const std::filesystem::path& device, const std::vector<std::string>& arguments);
    static std::filesystem::path command();
};

} // namespace sim
