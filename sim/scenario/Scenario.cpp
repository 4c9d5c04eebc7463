/*
 * Turns a scenario's relative paths into usable ones and its diagnostics into printable text.
 */
#include "Scenario.h"

namespace scenario {

std::filesystem::path Scenario::resolve(std::string_view path) const
{
    std::filesystem::path p(path);
    if (p.is_absolute())
        return p;
    // A fileName without a folder has an empty parent, so `p` stays relative to the working
    // folder.
    return std::filesystem::path(fileName).parent_path() / p;
}

std::string Diagnostic::toString() const
{
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

std::string ParseResult::report() const
{
    std::string out;
    for (const auto& e : errors)
        out += e.toString() + "\n";
    return out;
}

} // namespace scenario
