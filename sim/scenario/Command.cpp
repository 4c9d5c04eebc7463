/*
 * Puts commands and their parameters into words, for usage lines, error messages and the
 * reference, and looks commands up by name. Param supplies the pieces: usage shows how it is
 * written, expectation what it accepts. Command joins the usages into one line and counts the
 * required parameters into a short phrase. Lookup, suggestion and reference all walk the table
 * that commands() returns, so its order is also the order of the reference.
 */
#include "Command.h"

#include <algorithm>

namespace scenario {

namespace {

struct Noun {
    std::string_view singular, plural;
};

Noun nounOf(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Number: return {"number", "numbers"};
    case ParamKind::Duration: return {"duration", "durations"};
    case ParamKind::NonNegative: return {"non-negative number", "non-negative numbers"};
    case ParamKind::Integer: return {"integer", "integers"};
    case ParamKind::Level: return {"level", "levels"};
    case ParamKind::Text: return {"text", "texts"};
    case ParamKind::Word: return {"name", "names"};
    case ParamKind::BundleId: return {"bundle id", "bundle ids"};
    case ParamKind::HostPath: return {"file path", "file paths"};
    case ParamKind::DevicePath: return {"device path", "device paths"};
    case ParamKind::Choice: return {"choice", "choices"};
    case ParamKind::Switch: return {"switch", "switches"};
    case ParamKind::Value:
    case ParamKind::Expected: return {"value", "values"};
    case ParamKind::Operator: return {"operator", "operators"};
    case ParamKind::KeyPath: return {"path", "paths"};
    case ParamKind::Date: return {"date and time", "dates and times"};
    case ParamKind::Version: return {"version", "versions"};
    case ParamKind::TimeZone: return {"time zone", "time zones"};
    case ParamKind::Locale: return {"locale", "locales"};
    case ParamKind::Device: return {"device name", "device names"};
    case ParamKind::RestText: return {"text", "texts"};
    }
    return {"argument", "arguments"};
}

std::string joined(const std::vector<std::string_view>& words, std::string_view sep)
{
    std::string out;
    for (auto w : words) {
        if (!out.empty())
            out += sep;
        out += w;
    }
    return out;
}

bool startsWithVowel(std::string_view s) { return !s.empty() && std::string_view("aeiou").find(s[0]) != std::string_view::npos; }

// Goes by the first letter, not the sound, and knows lower-case vowels only: "an integer", "a
// level".
std::string withArticle(std::string_view noun) { return (startsWithVowel(noun) ? "an " : "a ") + std::string(noun); }

// Counts from one to six are spelled out, with one as the article "a"; 7 and above come out as
// digits. Zero would give an empty word, but shape never counts an empty run.
std::string countWord(size_t n)
{
    static constexpr std::string_view kWords[] = {"", "a", "two", "three", "four", "five", "six"};
    return n < std::size(kWords) ? std::string(kWords[n]) : std::to_string(n);
}

// Levenshtein distance kept in a single row: before step i, row[j] is the cost of turning the
// first i - 1 characters of a into the first j of b. A swap of two neighbours counts as two edits,
// so "tpa" is 2 away from "tap".
size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the single row has already overwritten by
        // the time it is needed; up saves the next one before row[j] changes.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

// A parameter without a name shows its choices, as in "on|off". Brackets mark what may be left
// out. The absent word is added for positionals only, as keywords and flags do not use core.
std::string Param::usage() const
{
    std::string core = name.empty() ? joined(choices, "|") : std::string(name);
    if (!absentWord.empty())
        core += "|" + std::string(absentWord);
    switch (form) {
    case ParamForm::Required: return core;
    case ParamForm::Optional: return "[" + core + "]";
    case ParamForm::Keyword: return "[" + std::string(name) + " " + std::string(valueName) + "]";
    case ParamForm::Flag: return "[" + std::string(name) + "]";
    }
    return core;
}

// Written to follow "must be" or "expected" in ArgMatcher's messages. A noun set on the parameter
// overrides the text for its kind, and kinds without a sentence of their own fall back to their
// general noun with an article.
std::string Param::expectation() const
{
    if (!noun.empty())
        return withArticle(noun);
    switch (kind) {
    case ParamKind::Choice:
    case ParamKind::Switch:
        return "one of " + joined(choices, ", ");
    case ParamKind::Duration: return "a non-negative number of seconds";
    case ParamKind::Level: return "a level from -1 to 1";
    case ParamKind::DevicePath: return "an absolute path below the device's root";
    case ParamKind::Value:
        return "a value (true, false, yes, no, a number, a \"quoted string\", date:ISO-8601 or data:HEX)";
    case ParamKind::Expected:
        return "a value (true, false, yes, no, a number, a \"quoted string\", date:ISO-8601, data:HEX, nil or "
               "a frame (x, y, w, h))";
    case ParamKind::Operator: return "one of == != < <= > >= ~";
    case ParamKind::KeyPath: return "a dotted path such as controller.view.alpha or notifications[0].app";
    case ParamKind::Date: return "a date and time YYYY-MM-DD HH:MM[:SS]";
    case ParamKind::Version: return "a version X.Y[.Z]";
    case ParamKind::TimeZone: return "a time-zone name such as Europe/Berlin";
    case ParamKind::Locale: return "a locale name such as en_US";
    default: break;
    }
    return withArticle(nounOf(kind).singular);
}

// Must begin with the bare name and put one space before each parameter: ArgMatcher cuts both off
// by length.
std::string Command::usage() const
{
    std::string out(name);
    for (const auto& p : params)
        out += " " + p.usage();
    return out;
}

// Covers required parameters only, so a command without any gives an empty phrase.
std::string Command::shape() const
{
    // Runs of the same noun are counted: "four numbers", "a bundle id and three texts".
    std::vector<std::string> parts;
    std::string lastNoun;
    size_t run = 0;
    // Ends the current run and adds its phrase to parts. A run of zero does nothing, which covers
    // the call before the first noun and the one after the loop when nothing was required.
    auto flush = [&] {
        if (run == 0)
            return;
        if (lastNoun.find('|') != std::string::npos)
            parts.push_back(lastNoun);
        else if (run == 1)
            parts.push_back(withArticle(lastNoun));
        else
            parts.push_back(countWord(run) + " " + lastNoun + (lastNoun.ends_with('s') ? "" : "s"));
        run = 0;
    };
    for (const auto& p : params) {
        if (p.form != ParamForm::Required)
            continue;
        std::string noun;
        if (p.kind == ParamKind::Choice || p.kind == ParamKind::Switch)
            noun = joined(p.choices, "|");
        else
            noun = std::string(p.noun.empty() ? nounOf(p.kind).singular : p.noun);
        // A list of choices is never merged with the one before it, even when both are equal, so
        // it always appears as written and without a count. A name followed by an on/off switch
        // gives "a name and on|off".
        if (noun != lastNoun || noun.find('|') != std::string::npos)
            flush();
        lastNoun = noun;
        ++run;
    }
    flush();
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

const Command* findCommand(std::string_view name)
{
    for (const auto& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

std::string suggestCommand(std::string_view name)
{
    // Names longer than any command are not typos of one; this also bounds the work.
    if (name.empty() || name.size() > 40)
        return {};
    std::string best;
    // Starting at 3 lets through distances up to 2. The second test below asks for less than half
    // the command's length: a four-letter name allows one edit, since 2 * 2 is not below 4, and a
    // five-letter name allows two. On a tie the earlier command stays.
    size_t bestDistance = 3;
    for (const auto& c : commands()) {
        size_t d = editDistance(name, c.name);
        if (d < bestDistance && d * 2 < c.name.size()) {
            best = std::string(c.name);
            bestDistance = d;
        }
    }
    return best;
}

std::string commandReference()
{
    // Usages longer than the column put their summary on a line of its own.
    constexpr size_t kColumn = 40;
    std::string out;
    for (const auto& c : commands()) {
        std::string u = c.usage();
        out += u;
        // At least two spaces must separate usage and summary: a usage of 38 characters still fits
        // on the line, one of 39 moves the summary to the next.
        out += u.size() + 2 <= kColumn ? std::string(kColumn - u.size(), ' ') : "\n" + std::string(kColumn, ' ');
        std::string_view where = c.phases == InBoth ? "setup, step" : c.phases == InSetup ? "setup" : "step";
        // Repeatability is mentioned only for commands allowed in setup; for a command that is
        // only a step the mark is left out even when it is set.
        out += std::string(c.summary) + " (" + std::string(where) +
               (c.repeatable && (c.phases & InSetup) ? ", repeatable" : "") + ")\n";
    }
    return out;
}

} // namespace scenario
