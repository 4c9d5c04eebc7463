#include "ProjectFiles.h"

#include <system_error>

namespace sim {

ProjectFiles ProjectFiles::besideProgram(const std::filesystem::path& executable)
{
    const auto prefix = executable.parent_path().parent_path();
    const auto lib = prefix / "lib/duskwell";
    return {lib / "libDuskwell.so", prefix / "share/duskwell/Duskwell", lib / "DuskwellPrefs.bundle", lib / "DuskwellPrefs.plist"};
}

ProjectFiles ProjectFiles::besideThisProgram()
{
    std::error_code ec;
    // The link names the program itself, whatever it was started as (a path, a link, PATH).
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return besideProgram(ec ? std::filesystem::path() : exe);
}

} // namespace sim
