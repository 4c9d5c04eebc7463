/*
 * Decides by plain text matching; a path without a slash counts whole as its last component.
 */
#include "ProcessGate.h"

namespace duskwell {

bool processQualifies(std::string_view path)
{
    if (path.find("/Application") != std::string_view::npos)
        return true;
    auto slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last == "SpringBoard";
}

} // namespace duskwell
