#pragma once
// Parsing a scenario: the whole file is checked before anything runs. Every malformed line
// gives one error "FILE:LINE: what is wrong", and the parser carries on to the next line, so
// one run reports every problem (up to kMaxErrors). Any input, however hostile (binary, huge
// lines, invalid UTF-8, absurd numbers), gives errors rather than a crash, and the work is
// linear in its size.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "Command.h"
#include "Scenario.h"

namespace scenario {

inline constexpr size_t kMaxErrors = 50;
inline constexpr size_t kMaxLineBytes = 64 * 1024;
inline constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

// What a scenario is checked against beyond its language. Both checks are off by default, so
// the language alone can be checked (and fuzzed) without a file system or a phone.
struct ParseOptions {
    // What is wrong with an inspector path (an unknown root, a method that is not a getter),
    // or nothing; called for every path an `expect` or a `dump` reads.
    std::function<std::string(std::string_view path)> checkPath;
    // The files the run will read from this computer (pref-file, file, icon) must be regular
    // files of at most kMaxSourceBytes now.
    bool checkSources = false;
};

// `fileName` names the text in messages and is the folder relative paths start from.
ParseResult parseScenario(std::string_view text, std::string fileName, const ParseOptions& options = {});
ParseResult parseScenarioFile(const std::filesystem::path& path, const ParseOptions& options = {});

} // namespace scenario
