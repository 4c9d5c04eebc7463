#pragma once
// ArgMatcher: a command's tokens matched against its parameters. On success there is exactly
// one Arg per parameter, in the command's order, every one of the kind its parameter promises
// (or Nil where the parameter allows absence); on failure a message saying which argument is
// wrong and what it should have been, in the form "cmd: ...", or "cmd takes ..." for a wrong
// number of arguments.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Arg.h"
#include "Command.h"
#include "Tokenizer.h"

namespace scenario {

class ArgMatcher {
public:
    // `tokens` follow the command's name; `line` is the line they come from, `commandText` the
    // command as written (for messages).
    static std::optional<std::vector<Arg>> match(const Command& command, std::span<const Token> tokens,
                                                 std::string_view line, std::string_view commandText,
                                                 std::string& error);

    // A token as a message shows it: quoted, shortened when long.
    static std::string shown(std::string_view raw);
};

} // namespace scenario
