/*
 * Reads scenario text line by line into a checked Scenario, or into a list of errors. A line goes
 * through the tokenizer, an optional time prefix, command lookup, phase checks and argument
 * matching; a setup line then changes the setup, while a step is appended with its time. The first
 * boot line is the switch between the two halves, so lines must be parsed in file order. The state
 * lives in one Parser per text: the setup and steps so far, the time cursor and the errors. The
 * scenario is handed out only if no error was recorded.
 */
#include "Parser.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "ArgMatcher.h"
#include "Command.h"
#include "Literal.h"
#include "Tokenizer.h"

namespace scenario {

namespace {

// Whole nanoseconds let times be added and compared without drift: 0.1 and 0.2 give 100000000 and
// 200000000, whose sum equals 0.3 converted, while the doubles do not add up to 0.3. The argument
// must be finite and below about 9.2e9 seconds, or the count does not fit in 64 bits.
int64_t toNanos(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e9)); }

double toSeconds(int64_t nanos) { return static_cast<double>(nanos) / 1e9; }

std::string secondsText(double seconds)
{
    // Gives the shortest plain decimal that reads back as the same double, without an exponent or
    // a locale's separator: 1500000000 ns is shown as 1.5.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::string secondsText(int64_t nanos) { return secondsText(toSeconds(nanos)); }

// A time or a delay of a step: finite, not negative, and within the time a scenario may span.
std::optional<double> timeValue(std::string_view s, std::string& why)
{
    auto v = literal::number(s, why);
    // A negative number leaves `why` empty, since the callers' messages already ask for a
    // non-negative one. "-0" passes, because -0.0 < 0 is false, and becomes 0 ns.
    if (!v || *v < 0)
        return std::nullopt;
    if (*v > kMaxTime) {
        why = "at most " + secondsText(kMaxTime);
        return std::nullopt;
    }
    return v;
}

std::string because(const std::string& why) { return why.empty() ? "" : " (" + why + ")"; }

// What is wrong with a file the run will read from this computer, or nothing.
std::string sourceProblem(const std::filesystem::path& path)
{
    // The error_code overloads report trouble as a value instead of throwing. The kind of file is
    // settled before its size is asked for, as file_size has no portable meaning for a folder.
    // Links are followed, so a link to a regular file passes.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return "cannot be read";
    if (size > kMaxSourceBytes)
        return "larger than " + std::to_string(kMaxSourceBytes) + " bytes";
    return {};
}

// A line cut short by a `#` that was meant as text ("#00ff00"): say so, since the line as read
// does not show it.
std::string commentHint(std::string_view raw, size_t comment)
{
    // A `#` that ends the line, or is followed by a blank or another `#`, looks like an ordinary
    // comment and gets no hint. In `a #b c` the comment starts at 2 and the next blank is at 4, so
    // the word quoted back is `#b`.
    if (comment == std::string_view::npos || comment + 1 >= raw.size() || raw[comment + 1] == ' ' || raw[comment + 1] == '\t' ||
        raw[comment + 1] == '#')
        return {};
    const size_t end = raw.find_first_of(" \t", comment);
    const std::string_view word = raw.substr(comment, end == std::string_view::npos ? std::string_view::npos : end - comment);
    return "; \"#\" starts a comment: quote a text that holds one, as \"" + std::string(word.substr(0, 40)) + "\"";
}

// Good for one run: run() moves the errors and the scenario out. The text and the options are not
// copied, so both must outlive the object.
class Parser {
public:
    Parser(std::string_view text, std::string fileName, const ParseOptions& options) : m_text(text), m_options(options)
    {
        m_scenario.fileName = std::move(fileName);
    }

    ParseResult run()
    {
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_text.remove_prefix(3);
        int number = 0;
        size_t pos = 0;
        while (pos < m_text.size()) {
            size_t eol = m_text.find('\n', pos);
            // A last line without a newline is still read. A newline at the very end starts no
            // further line, so "a\n" counts as one line.
            if (eol == std::string_view::npos)
                eol = m_text.size();
            std::string_view raw = m_text.substr(pos, eol - pos);
            pos = eol + 1;
            ++number;
            // Checked before the line is parsed, so a full list stops the reading at the first
            // line left over, and `number` is then that unread line.
            if (m_errors.size() >= kMaxErrors) {
                m_truncated = true;
                break;
            }
            if (raw.ends_with('\r'))
                raw.remove_suffix(1);
            parseLine(raw, number);
        }
        if (!m_booted)
            error(number > 0 ? number : 1, "missing \"boot\": the setup must end with a \"boot\" line");
        // Pushed directly because error() would drop it: the list may hold kMaxErrors + 1 entries.
        // No other error has a higher line number, so the stable sort keeps this one last.
        if (m_truncated)
            m_errors.push_back({m_scenario.fileName, number, "too many errors; stopping here"});
        // Rules across lines are found late (at boot), but are reported in their line's place.
        std::stable_sort(m_errors.begin(), m_errors.end(), [](auto& a, auto& b) { return a.line < b.line; });
        ParseResult result;
        result.errors = std::move(m_errors);
        if (result.errors.empty()) {
            m_scenario.bootLine = m_bootLine;
            result.scenario = std::move(m_scenario);
        }
        return result;
    }

private:
    enum class When { Same, At, After }; // no time prefix, `at T`, `+D`

    void error(int line, std::string message)
    {
        if (m_errors.size() < kMaxErrors)
            m_errors.push_back({m_scenario.fileName, line, std::move(message)});
        else
            m_truncated = true;
    }

    void parseLine(std::string_view raw, int line)
    {
        // Tested before the line is split, so the cost of a line is bounded; the message gives the
        // size and not the text.
        if (raw.size() > kMaxLineBytes) {
            error(line, "line is too long (" + std::to_string(raw.size()) + " bytes; the limit is " +
                            std::to_string(kMaxLineBytes) + ")");
            return;
        }
        TokenizedLine tokenized = Tokenizer::split(raw);
        if (!tokenized.error.empty()) {
            error(line, std::move(tokenized.error));
            return;
        }
        const std::vector<Token>& tokens = tokenized.tokens;
        if (tokens.empty())
            return;

        // An optional time prefix.
        When when = When::Same;
        // Nanoseconds in both cases: a time since boot for `at`, a distance from the cursor for
        // `+D`.
        int64_t given = 0;
        size_t i = 0;
        if (tokens[0].kind == TokenKind::Bare && tokens[0].text == "at") {
            std::string why;
            auto t = tokens.size() > 1 ? timeValue(tokens[1].text, why) : std::nullopt;
            // `t` has a value only when there is a second token, so tokens[1] exists whenever the
            // right side is evaluated. The kind is tested too, because a quoted "5" has the same
            // text as a bare 5.
            if (!t || tokens[1].kind != TokenKind::Bare) {
                std::string got = tokens.size() > 1 ? ArgMatcher::shown(spanText(raw, tokens, 1, 2)) : "nothing";
                error(line, "at: the time must be a non-negative number of seconds, got " + got + because(why));
                return;
            }
            when = When::At;
            given = toNanos(*t);
            i = 2;
        } else if (tokens[0].kind == TokenKind::Bare && tokens[0].text.starts_with('+')) {
            std::string why;
            auto d = timeValue(std::string_view(tokens[0].text).substr(1), why);
            if (!d) {
                error(line, "+D: the delay must be a non-negative number of seconds, got " +
                                ArgMatcher::shown(tokens[0].text) + because(why));
                return;
            }
            when = When::After;
            given = toNanos(*d);
            i = 1;
        }
        if (i >= tokens.size()) {
            error(line, "a time must be followed by a command");
            return;
        }

        const Command* command = lookup(raw, tokens, i, line);
        if (!command)
            return;
        const std::string name(command->name);
        // lookup() matched either one token or two, and a space in the name tells which; the
        // arguments start after them.
        const size_t argStart = i + (name.find(' ') != std::string::npos ? 2 : 1);
        const std::string_view commandText = spanText(raw, tokens, i, tokens.size());
        const std::span<const Token> argTokens = std::span(tokens).subspan(argStart);

        // Handled before the phase checks, because boot itself ends the setup and a second one
        // gets its own message.
        if (name == "boot") {
            parseBoot(*command, argTokens, raw, commandText, when != When::Same, line);
            return;
        }
        if (!m_booted) {
            if (!(command->phases & InSetup)) {
                error(line, name + " is a step; steps come after \"boot\"");
                return;
            }
            if (when != When::Same) {
                error(line, name + ": a setup line has no time");
                return;
            }
            if (!command->repeatable) {
                // The key views the name held by the command, not the local copy `name`, which is
                // gone after this call. The line is recorded before its arguments are checked, so
                // a faulty first line still makes a second one a repeat.
                auto [it, fresh] = m_seen.emplace(command->name, line);
                if (!fresh) {
                    error(line, name + " is given twice (first on line " + std::to_string(it->second) + ")");
                    return;
                }
            }
        } else if (!(command->phases & InSteps)) {
            error(line, name + " belongs to the setup, before \"boot\" (line " + std::to_string(m_bootLine) + ")");
            return;
        }

        std::string problem;
        auto args = ArgMatcher::match(*command, argTokens, raw, commandText, problem);
        if (!args) {
            error(line, problem + commentHint(raw, tokenized.comment));
            return;
        }
        problem = checkOutside(*command, *args);
        if (!problem.empty()) {
            error(line, name + ": " + problem);
            return;
        }
        if (!m_booted) {
            // The setup is changed at once, even if earlier lines had errors; run() drops the
            // whole scenario in that case. Commands are therefore applied in line order.
            problem = command->apply(m_scenario.setup, *args, line);
            if (!problem.empty())
                error(line, name + ": " + problem);
            return;
        }
        addStep(*command, std::move(*args), when, given, line);
    }

    // The checks against what lies outside the text: the inspector's paths and this computer's files.
    std::string checkOutside(const Command& command, const std::vector<Arg>& args) const
    {
        // Relies on match() giving one argument per parameter, in the same order. An argument that
        // holds no text has no path to check and is skipped.
        for (size_t i = 0; i < args.size(); ++i) {
            const Param& p = command.params[i];
            auto text = args[i].text();
            if (!text)
                continue;
            if (p.kind == ParamKind::KeyPath && m_options.checkPath) {
                if (std::string problem = m_options.checkPath(*text); !problem.empty())
                    return problem;
            }
            if (p.sourceBytes > 0 && m_options.checkSources) {
                if (std::string problem = sourceProblem(m_scenario.resolve(*text)); !problem.empty())
                    return ArgMatcher::shown(*text) + ": " + problem;
            }
        }
        return {};
    }

    const Command* lookup(std::string_view raw, const std::vector<Token>& tokens, size_t i, int line)
    {
        const Token& first = tokens[i];
        if (first.kind != TokenKind::Bare) {
            error(line, "a line must start with a command, got " +
                            std::string(first.kind == TokenKind::Quoted ? "the string " : "") +
                            ArgMatcher::shown(spanText(raw, tokens, i, i + 1)));
            return nullptr;
        }
        // The two-word name is tried first, so it wins over a one-word command with the same
        // start. If it is not found, the second token may simply be an argument.
        if (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Bare) {
            if (const Command* c = findCommand(first.text + " " + tokens[i + 1].text))
                return c;
        }
        // Only a one-word name may match here: parseLine() counts the words of the name to find
        // the arguments, and a longer name would make it skip a token that was not part of the
        // match.
        if (const Command* c = findCommand(first.text); c && c->name.find(' ') == std::string_view::npos)
            return c;
        // A command of several words: name the words that may follow the first.
        std::string followers;
        for (const auto& c : commands()) {
            if (c.name.starts_with(first.text + " "))
                followers += (followers.empty() ? "" : ", ") + std::string(c.name.substr(first.text.size() + 1));
        }
        if (!followers.empty()) {
            std::string_view got = i + 1 < tokens.size() ? spanText(raw, tokens, i, i + 2) : std::string_view(first.text);
            error(line, "unknown command " + ArgMatcher::shown(got) + " (" + first.text + " is followed by one of " +
                            followers + ")");
            return nullptr;
        }
        std::string suggestion = suggestCommand(first.text);
        error(line, "unknown command " + ArgMatcher::shown(first.text) +
                        (suggestion.empty() ? "" : " (did you mean \"" + suggestion + "\"?)"));
        return nullptr;
    }

    void parseBoot(const Command& command, std::span<const Token> args, std::string_view raw,
                   std::string_view commandText, bool timed, int line)
    {
        if (m_booted) {
            error(line, "boot is given twice (first on line " + std::to_string(m_bootLine) + ")");
            return;
        }
        // Booted even when the line is faulty, so that the steps after it are read as steps.
        m_booted = true;
        m_bootLine = line;
        if (timed) {
            error(line, "boot takes no time");
            return;
        }
        std::string problem;
        // Matching serves just to report bad arguments; the matched values are dropped. The setup
        // is checked even when this fails, so both kinds of error show in one run.
        if (!ArgMatcher::match(command, args, raw, commandText, problem))
            error(line, std::move(problem));
        checkSetup();
    }

    // Rules across setup lines, checked once the setup is complete.
    void checkSetup()
    {
        const Setup& s = m_scenario.setup;
        auto prefFileLine = m_seen.find("pref-file");
        if (s.prefs.empty() || prefFileLine == m_seen.end())
            return;
        const std::string first = " (first on line " + std::to_string(s.prefs.front().line) + ")";
        if (!s.prefFile)
            error(prefFileLine->second, "pref-file none cannot go with pref lines" + first);
        else if (s.prefFile->format == PrefFormat::Raw)
            error(prefFileLine->second, "a raw pref-file cannot take pref lines; give its format, xml or binary" + first);
    }

    void addStep(const Command& command, std::vector<Arg> args, When when, int64_t given, int line)
    {
        const int64_t limit = toNanos(kMaxTime);
        int64_t t = m_cursor;
        // `at` may equal the cursor, so several steps can share one time. After a step that lasts,
        // the cursor is that step's end and not its start.
        if (when == When::At) {
            if (given < m_cursor) {
                error(line, "time goes backwards: at " + secondsText(given) + " is before the previous step's " +
                                (m_previousLasts ? "end " : "time ") + secondsText(m_cursor));
                return;
            }
            t = given;
        } else if (when == When::After) {
            t = m_cursor + given;
        }
        int64_t end = t; // where later steps start from
        // With t at 5 s, an Advance of 3 gives a step time of 8 and a cursor of 8; a Lasts of 3
        // keeps the time at 5 and moves the cursor to 8; a RunUntil of 8 sets both to 8, and one
        // of 4 is an error. The number is dereferenced unchecked, so the command's schema must
        // make that parameter a required number.
        if (command.time == TimeEffect::Advance) {
            t += toNanos(*args[0].number());
            end = t;
        } else if (command.time == TimeEffect::Lasts) {
            end = t + toNanos(*args[command.timeArg].number());
        } else if (command.time == TimeEffect::RunUntil) {
            int64_t until = toNanos(*args[0].number());
            if (until < t) {
                error(line, std::string(command.name) + " " + secondsText(until) + " is before the step's own time " +
                                secondsText(t));
                return;
            }
            t = until;
            end = t;
        }
        if (end > limit) {
            error(line, "the scenario's time passes " + secondsText(limit) + " seconds");
            return;
        }
        // Reached only by accepted steps: a rejected one leaves the cursor alone, and the next
        // step is measured from the last good one. As t is not below the old cursor, step times do
        // not decrease.
        m_cursor = end;
        m_previousLasts = command.time == TimeEffect::Lasts;
        m_scenario.steps.push_back({toSeconds(t), line, std::string(command.name), std::move(args)});
    }

    // Cuts the tokens from `from` up to but not including `to` out of the line as written, with
    // quotes and inner spacing. `to` must be greater than `from`, and `raw` must be the line the
    // tokens came from.
    static std::string_view spanText(std::string_view raw, const std::vector<Token>& tokens, size_t from, size_t to)
    {
        return raw.substr(tokens[from].begin, tokens[to - 1].end - tokens[from].begin);
    }

    std::string_view m_text;
    const ParseOptions& m_options;
    Scenario m_scenario;
    std::vector<Diagnostic> m_errors;
    bool m_truncated = false; // errors were left out, or lines left unread, past kMaxErrors
    bool m_booted = false;
    int m_bootLine = 0;
    int64_t m_cursor = 0; // nanoseconds: sums of delays stay exact, so `at` compares fairly
    bool m_previousLasts = false; // the cursor stands at the end of a step that lasts
    std::map<std::string_view, int> m_seen; // first line of each once-only setup command
};

} // namespace

ParseResult parseScenario(std::string_view text, std::string fileName, const ParseOptions& options)
{
    return Parser(text, std::move(fileName), options).run();
}

ParseResult parseScenarioFile(const std::filesystem::path& path, const ParseOptions& options)
{
    const std::string name = path.string();
    auto fail = [&](std::string message) {
        ParseResult r;
        r.errors.push_back({name, 0, std::move(message)});
        return r;
    };
    std::error_code ec;
    // On some platforms opening a folder succeeds and only reading it fails, so it is caught here.
    // A missing path gives false and is reported by the open below.
    if (std::filesystem::is_directory(path, ec))
        return fail("cannot read: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read: " + std::generic_category().message(errno));
    std::string text;
    char buf[64 * 1024];
    // The last, short read sets the fail bit, yet its bytes count: 100000 bytes arrive as 65536
    // and then 34464, and gcount() keeps that second part.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Tested after each chunk, so memory stays within the limit plus one chunk even if the
        // source has no known size.
        if (text.size() > kMaxFileBytes)
            return fail("the file is too large (the limit is " + std::to_string(kMaxFileBytes) + " bytes)");
    }
    if (in.bad())
        return fail("cannot read: " + std::generic_category().message(errno));
    return parseScenario(text, name, options);
}

} // namespace scenario
