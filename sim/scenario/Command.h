#pragma once
// Command: one row of the language's command table, the single source of what a line may say.
// A row names the command, where it may stand (setup, steps or both), its parameters in order
// and a one-line summary. The parser checks every line against its row; a runner reads the
// checked arguments by position, since a step's `args` hold one Arg per parameter in this
// order: an absent optional parameter holds its fallback (Nil unless stated), a flag holds a
// boolean. Adding a command is adding one row to commands() in CommandTable.cpp.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Arg.h"
#include "Setup.h"

namespace scenario {

enum class ParamKind {
    Number,     // a finite number -> double
    Duration,   // a number of seconds from 0 to kMaxTime -> double
    NonNegative, // a finite number >= 0 -> double
    Integer,    // a 64-bit integer -> int64
    Level,      // a number in [-1, 1] -> double
    Text,       // a word or a quoted string -> string
    Word,       // a bare word (a name) -> Word
    BundleId,   // a bare word of letters, digits, '.', '-' and '_' -> Word
    HostPath,   // a file path on this computer, word or quoted -> string
    DevicePath, // an absolute path on the device, word or quoted -> string
    Choice,     // one of `choices` -> Word
    Switch,     // choices[0] -> true, choices[1] -> false
    Value,      // a typed literal: boolean, integer, real, "string", date:ISO, data:HEX
    Expected,   // a Value, nil, or a frame (x, y, w, h)
    Operator,   // == != < <= > >= ~ -> Word
    KeyPath,    // name(.name | [index])* -> Word
    Date,       // two words YYYY-MM-DD HH:MM[:SS] -> DateTime (wall clock)
    Version,    // X.Y[.Z] -> Word
    TimeZone,   // an IANA zone name such as Europe/Berlin -> Word
    Locale,     // a locale name such as en_US -> Word
    Device,     // a name from deviceModels() -> Word
    RestText,   // every remaining token, joined by single spaces -> string
};

enum class ParamForm {
    Required, // positional, must be given
    Optional, // positional, may be left out (only at the end of the positionals)
    Keyword,  // `name VALUE` anywhere after the positionals
    Flag,     // `name` alone anywhere after the positionals
};

struct Param {
    std::string_view name; // as usage shows it ("X", "DURATION"); a keyword's or a flag's word
    ParamKind kind = ParamKind::Text;
    ParamForm form = ParamForm::Required;
    std::vector<std::string_view> choices; // Choice and Switch
    Arg fallback;                          // what an absent Optional or Keyword holds
    std::string_view absentWord;           // an unquoted word that stands for Nil ("nil", "none")
    std::string_view valueName;            // Keyword: its value's name in usage ("ID")
    std::string_view noun;                 // replaces the kind's noun in messages
    size_t sourceBytes = 0;                // HostPath: a file the run reads, of at most this many bytes

    std::string usage() const;
    size_t tokenCount() const { return kind == ParamKind::Date ? 2 : 1; }
    // "a number", "one of unknown, unplugged, ...": what the parameter must be.
    std::string expectation() const;
};

enum Phase : unsigned { InSetup = 1, InSteps = 2, InBoth = InSetup | InSteps };

// How a step moves the scenario's time beyond its own time prefix.
enum class TimeEffect {
    None,
    Advance,  // args[0] is a duration: the step stands at its time plus that, as do later ones
    RunUntil, // args[0] is an absolute time, not before the step's own
    Lasts,    // args[timeArg] is a duration: the step stands at its time, later ones after its end
};

// The longest time a scenario may span, in seconds since boot; every time and duration is
// checked against it, so sums of them stay exact in nanoseconds.
inline constexpr double kMaxTime = 1e9;
// The most bytes of a file a scenario reads from this computer (pref-file, file, icon).
inline constexpr size_t kMaxSourceBytes = 16 * 1024 * 1024;

struct Command {
    // A rule across arguments, which may also fill in fallbacks that depend on other
    // arguments; answers an error message (without the "cmd: ") or nothing.
    using Check = std::string (*)(std::vector<Arg>& args);
    // Stores a setup line into the setup; answers an error message or nothing.
    using Apply = std::string (*)(Setup& setup, const std::vector<Arg>& args, int line);

    std::string_view name; // one word, or two ("settings set")
    unsigned phases = InSteps;
    std::vector<Param> params;
    std::string_view summary;
    bool repeatable = false; // in the setup; steps always repeat
    Check check = nullptr;
    Apply apply = nullptr; // every setup command has one
    TimeEffect time = TimeEffect::None;
    size_t timeArg = 0; // the duration a Lasts step takes

    // "drag X Y DX DY [DURATION] [release|cancel|hold]"
    std::string usage() const;
    // The required arguments in words ("two numbers"); empty when there are none.
    std::string shape() const;
};

std::span<const Command> commands();
const Command* findCommand(std::string_view name);
// The command name nearest to a mistyped one, or empty when none is near.
std::string suggestCommand(std::string_view name);
// One line per command, "usage  -- summary", with where it may stand; for help and the README.
std::string commandReference();

} // namespace scenario
