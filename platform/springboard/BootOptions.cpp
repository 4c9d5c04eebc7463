/*
 * Derives a process's image name from its launch options.
 */
#include "BootOptions.h"

namespace springboard {

std::string BootOptions::executableName() const
{
    if (arguments.empty())
        return "";
    const std::string& path = arguments.front();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BootOptions::filterImageName() const
{
    // An imageName that is set but empty is returned as it is, with no fallback to the arguments.
    if (imageName)
        return *imageName;
    if (!arguments.empty())
        return executableName();
    return kind == ProcessKind::SpringBoard ? "SpringBoard" : "";
}

} // namespace springboard
