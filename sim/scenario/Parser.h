#pragma once
// Parsing a scenario: the whole file is checked before anything runs. Every malformed line
// gives one error "FILE:LINE: what is wrong", and the parser carries on to the next line, so
// one run reports every problem (up to kMaxErrors). Any input, however hostile (binary, huge
// lines, invalid UTF-8, absurd numbers), gives errors rather than a crash, and the work is
// linear in its size.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "Scenario.h"

namespace scenario {

inline constexpr size_t kMaxErrors = 50;
inline constexpr size_t kMaxLineBytes = 64 * 1024;
inline constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
inline constexpr double kMaxTime = 1e9; // seconds since boot

// `fileName` names the text in messages and is the folder relative paths start from.
ParseResult parseScenario(std::string_view text, std::string fileName);
ParseResult parseScenarioFile(const std::filesystem::path& path);

} // namespace scenario
