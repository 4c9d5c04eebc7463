/*
 * Turns the tokens after a command's name into one Arg per parameter, or into a single error
 * message. match first fills the required positionals strictly in order, then reads the remaining
 * tokens as keywords, flags or optional positionals, and finally lets the command check the whole
 * list. convert decides whether a token suits a parameter's kind, using the small syntax tests
 * above it. Every slot starts with its parameter's fallback, so whatever is not given is already
 * right.
 */
#include "ArgMatcher.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "Literal.h"

namespace scenario {

namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) { return isAsciiAlpha(c) || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || isAsciiDigit(c); }

// Accepts an identifier followed by any mix of ".identifier" and "[digits]", so
// "notifications[0].app" and "a[1][2]" pass, while "[0]", "a." and "a[]" do not.
bool isKeyPath(std::string_view s)
{
    size_t i = 0;
    // Consumes one identifier at i and moves i past it; when none starts there, i stays and the
    // whole path is refused.
    auto ident = [&] {
        if (i >= s.size() || !isIdentStart(s[i]))
            return false;
        while (i < s.size() && isIdentChar(s[i]))
            ++i;
        return true;
    };
    // A class named by "class:NAME" may stand first, so class methods can be read.
    if (s.starts_with("class:"))
        i = 6;
    if (!ident())
        return false;
    while (i < s.size()) {
        if (s[i] == '.') {
            ++i;
            if (!ident())
                return false;
        } else if (s[i] == '[') {
            size_t start = ++i;
            while (i < s.size() && isAsciiDigit(s[i]))
                ++i;
            // At most nine digits, so an index is never above 999999999 and fits a 32-bit int.
            if (i == start || i - start > 9 || i >= s.size() || s[i] != ']')
                return false;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Two or three dot-separated groups of one to nine digits: "17.4" and "17.4.1" pass, "17" has too
// few parts, and "17." fails because the group after the dot is empty.
bool isVersion(std::string_view s)
{
    int parts = 0;
    size_t i = 0;
    for (;;) {
        size_t start = i;
        while (i < s.size() && isAsciiDigit(s[i]))
            ++i;
        if (i == start || i - start > 9)
            return false;
        ++parts;
        if (i == s.size())
            break;
        if (s[i++] != '.')
            return false;
    }
    return parts >= 2 && parts <= 3;
}

// Checks the spelling only; whether such a zone exists is left to isKnownTimeZone, which convert
// asks afterwards.
bool isTimeZoneName(std::string_view s)
{
    if (s.empty() || s.size() > 64 || s.front() == '/' || s.back() == '/' || s.find("//") != std::string_view::npos ||
        s.find("..") != std::string_view::npos)
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return isAsciiAlpha(c) || isAsciiDigit(c) || c == '_' || c == '+' || c == '-' || c == '/';
    });
}

// A zone the time-zone database knows, by any of its names, or a custom offset ("GMT+05:00").
bool isKnownTimeZone(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool isSystemZone = false;
    // ICU reports an unknown name through status, which is the only result used here. The
    // narrowing of the size relies on isTimeZoneName having limited the name to 64 bytes first.
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))),
                                  canonical, isSystemZone, status);
    return U_SUCCESS(status);
}

// A path that names the device's root itself ("/", "//", "/.", "/var/..", "/..").
bool isDeviceRoot(std::string_view s)
{
    // Normalizing works on the text alone and never touches the host's disk: "/var/.." becomes
    // "/", which has nothing left after its root, while "/var/x/.." keeps "var".
    return std::filesystem::path(s).lexically_normal().relative_path().empty();
}

// Fixed notation keeps a large limit readable; the shortest form of 100000 would be "1e+05".
std::string secondsText(double seconds)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

// A language of two or three letters, then parts of two to eight letters or digits, each after "_"
// or "-". "en", "en_US" and "zh-Hans-CN" pass; "en_" fails because its last part is empty.
bool isLocaleName(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isAsciiAlpha(s[i]))
        ++i;
    if (i < 2 || i > 3)
        return false;
    while (i < s.size()) {
        if (s[i] != '_' && s[i] != '-')
            return false;
        size_t start = ++i;
        while (i < s.size() && (isAsciiAlpha(s[i]) || isAsciiDigit(s[i])))
            ++i;
        if (i - start < 2 || i - start > 8)
            return false;
    }
    return true;
}

bool isBundleId(std::string_view s)
{
    return !s.empty() && s.size() <= 255 && std::all_of(s.begin(), s.end(), [](char c) {
        return isAsciiAlpha(c) || isAsciiDigit(c) || c == '.' || c == '-' || c == '_';
    });
}

bool contains(const std::vector<std::string_view>& words, std::string_view w)
{
    return std::find(words.begin(), words.end(), w) != words.end();
}

Word word(std::string_view s) { return Word{std::string(s)}; }

// One or two tokens as the parameter's kind; nothing (and maybe a reason) when they are not.
std::optional<Arg> convert(const Param& p, std::span<const Token> toks, std::string& why)
{
    // The caller must pass as many tokens as the kind reads, since the Date case looks at toks[1]
    // without a check. A failed case leaves the switch by break; when it sets no reason, the
    // parameter's expectation alone explains the error.
    const Token& t = toks[0];
    const bool bare = t.kind == TokenKind::Bare;
    const std::string& s = t.text;
    // Tested before the kind, so the absent word gives Nil even for a Text parameter; the same
    // word in quotes is still an ordinary text.
    if (!p.absentWord.empty() && bare && s == p.absentWord)
        return Arg();
    switch (p.kind) {
    case ParamKind::Number:
        if (auto v = bare ? literal::number(s, why) : std::nullopt)
            return Arg(*v);
        break;
    case ParamKind::Duration:
        // A negative number fails without a reason because the expectation already says
        // non-negative; only the upper limit needs to be spelled out.
        if (auto v = bare ? literal::number(s, why) : std::nullopt; v && *v >= 0) {
            if (*v <= kMaxTime)
                return Arg(*v);
            why = "at most " + secondsText(kMaxTime);
        }
        break;
    case ParamKind::NonNegative:
        if (auto v = bare ? literal::number(s, why) : std::nullopt; v && *v >= 0)
            return Arg(*v);
        break;
    case ParamKind::Integer:
        if (auto v = bare ? literal::integer(s, why) : std::nullopt)
            return Arg(*v);
        break;
    case ParamKind::Level:
        if (auto v = bare ? literal::number(s, why) : std::nullopt; v && *v >= -1 && *v <= 1)
            return Arg(*v);
        break;
    case ParamKind::Text:
    // No literal is interpreted here: a bare 42 becomes the string "42", just as a quoted one
    // does.
    case ParamKind::RestText:
        if (t.kind != TokenKind::Group)
            return Arg(s);
        break;
    case ParamKind::Word:
        if (bare)
            return Arg(word(s));
        break;
    case ParamKind::BundleId:
        if (bare && isBundleId(s))
            return Arg(word(s));
        break;
    case ParamKind::HostPath:
        if (t.kind != TokenKind::Group && !s.empty())
            return Arg(s);
        break;
    case ParamKind::DevicePath:
        if (t.kind != TokenKind::Group && s.starts_with('/')) {
            if (!isDeviceRoot(s))
                return Arg(s);
            why = "it names the root itself";
        }
        break;
    case ParamKind::Choice:
        if (bare && contains(p.choices, s))
            return Arg(word(s));
        break;
    case ParamKind::Switch:
        // The first choice means true, so the order of the list matters: with the choices on and
        // off, "on" gives true and "off" gives false. A Choice keeps the word itself instead.
        if (bare && contains(p.choices, s))
            return Arg(s == p.choices[0]);
        break;
    case ParamKind::Expected:
        // Only a bare nil means absence; a quoted "nil" goes on to the Value case and becomes a
        // string.
        if (bare && s == "nil")
            return Arg();
        if (t.kind == TokenKind::Group) {
            if (auto f = literal::frame(s, why))
                return Arg(*f);
            // A reason already given by the frame parser is more precise, so the general one only
            // fills a gap.
            if (why.empty())
                why = "a frame is (x, y, width, height)";
            break;
        }
        // Apart from nil and frames, an expected value is read just as a Value is.
        [[fallthrough]];
    case ParamKind::Value:
        // Quotes force a string, so a quoted 42 is text while a bare 42 is left to bareValue to
        // classify.
        if (t.kind == TokenKind::Quoted)
            return Arg(s);
        if (bare) {
            if (auto v = literal::bareValue(s, why))
                return v;
            if (why.empty())
                why = "quote a text to make it a string";
        }
        break;
    case ParamKind::Operator:
        if (bare && (s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=" || s == "~"))
            return Arg(word(s));
        break;
    case ParamKind::KeyPath:
        if (bare && isKeyPath(s))
            return Arg(word(s));
        break;
    case ParamKind::Date:
        // The day and the time are separate tokens and both must be bare; the caller skips both on
        // success.
        if (bare && toks[1].kind == TokenKind::Bare) {
            if (auto d = DateTime::fromDayAndTime(s, toks[1].text))
                return Arg(*d);
        }
        break;
    case ParamKind::Version:
        if (bare && isVersion(s))
            return Arg(word(s));
        break;
    case ParamKind::TimeZone:
        // The spelling test comes first, so the database is blamed only for names that could have
        // been zones.
        if (bare && isTimeZoneName(s)) {
            if (isKnownTimeZone(s))
                return Arg(word(s));
            why = "the time-zone database knows no such zone";
        }
        break;
    case ParamKind::Locale:
        if (bare && isLocaleName(s))
            return Arg(word(s));
        break;
    case ParamKind::Device:
        if (bare && findDeviceModel(s))
            return Arg(word(s));
        why = "known: " + deviceModelNames();
        break;
    }
    return std::nullopt;
}

// A parameter's name that reads as a placeholder ("X", "BUNDLE-ID"), not a pattern
// ("X.Y[.Z]") or a list of choices.
bool isPlaceholder(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || isAsciiDigit(c) || c == '-';
    });
}

// Cuts the source line from the first token's start to the last one's end, keeping the spacing
// between them. The tokens must come from this very line, as their offsets index into it.
std::string_view raw(std::string_view line, std::span<const Token> toks)
{
    return line.substr(toks.front().begin, toks.back().end - toks.front().begin);
}

} // namespace

std::string ArgMatcher::shown(std::string_view text)
{
    constexpr size_t kMax = 60;
    if (text.size() > kMax) {
        // text[cut] is the first byte dropped. If it continues a UTF-8 character, the cut lies
        // inside that character and moves back to its start: for a two-byte character at bytes 59
        // and 60, cut goes from 60 to 59 and the character is left out whole.
        size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // keep whole characters
        return "\"" + std::string(text.substr(0, cut)) + "...\"";
    }
    // A quoted token still carries its own quotes in the source text, so a second pair is not
    // added.
    if (text.starts_with('"'))
        return std::string(text);
    return "\"" + std::string(text) + "\"";
}

// Required positionals take their tokens before any option is looked for, so options are
// recognized only after them. On failure error is set and nothing is returned; on success error is
// left untouched.
std::optional<std::vector<Arg>> ArgMatcher::match(const Command& command, std::span<const Token> tokens,
                                                  std::string_view line, std::string_view commandText,
                                                  std::string& error)
{
    const std::string name(command.name);
    const auto& params = command.params;
    // Both lambdas store the message and return nullopt, so a caller can fail in one return
    // statement. arity is for a wrong number of tokens, wrong for a token that does not suit its
    // parameter.
    auto arity = [&] {
        // Without the command's name the usage starts with a space, which substr(1) drops below.
        // With no parameters it is empty and substr(1) would throw, hence the test for empty
        // params first.
        std::string usage = command.usage().substr(command.name.size());
        std::string shape = command.shape();
        error = name + " takes " + (params.empty() ? std::string("no arguments") : usage.substr(1)) +
                (shape.empty() ? "" : " (" + shape + ")") + ", got " + shown(commandText);
        return std::nullopt;
    };
    auto wrong = [&](const Param& p, std::span<const Token> toks, const std::string& why) {
        // A placeholder name reads as a subject, as in "X must be a number"; a pattern or a list
        // of choices would not, so it is replaced by "expected".
        std::string subject = isPlaceholder(p.name) ? std::string(p.name) + " must be " : "expected ";
        error = name + ": " + subject + p.expectation() + ", got " +
                (toks[0].kind == TokenKind::Quoted ? "the string " : "") + shown(raw(line, toks)) +
                (why.empty() ? "" : " (" + why + ")");
        return std::nullopt;
    };

    // args runs parallel to params, so later steps only overwrite slots by index. positional holds
    // the indexes of the parameters recognized by place; keywords and flags are found by name.
    std::vector<Arg> args;
    std::vector<size_t> positional;
    for (size_t i = 0; i < params.size(); ++i) {
        args.push_back(params[i].fallback);
        if (params[i].form == ParamForm::Required || params[i].form == ParamForm::Optional)
            positional.push_back(i);
    }

    // t is the next unread token and next the next unfilled positional; neither ever moves back.
    // The loop ends at the first optional positional, so a command must list its required ones
    // before it.
    size_t t = 0, next = 0;
    for (; next < positional.size() && params[positional[next]].form == ParamForm::Required; ++next) {
        const Param& p = params[positional[next]];
        // Takes all tokens that are left and joins their texts with one space, whatever the
        // spacing was in the line. It must therefore be the last required parameter, and options
        // after it would be swallowed as text.
        if (p.kind == ParamKind::RestText) {
            if (t >= tokens.size())
                return arity();
            std::string joined;
            for (; t < tokens.size(); ++t) {
                if (tokens[t].kind == TokenKind::Group)
                    return wrong(p, tokens.subspan(t, 1), "");
                joined += (joined.empty() ? "" : " ") + tokens[t].text;
            }
            args[positional[next]] = Arg(std::move(joined));
            continue;
        }
        if (tokens.size() - t < p.tokenCount())
            return arity();
        std::string why;
        auto toks = tokens.subspan(t, p.tokenCount());
        auto a = convert(p, toks, why);
        if (!a)
            return wrong(p, toks, why);
        args[positional[next]] = std::move(*a);
        t += p.tokenCount();
    }

    std::vector<bool> given(params.size(), false);
    while (t < tokens.size()) {
        const Token& tok = tokens[t];
        // An option's name wins over an optional positional: a bare token equal to it is never
        // tried as a value here. Quoting the token makes it one.
        auto option = std::find_if(params.begin(), params.end(), [&](const Param& p) {
            return (p.form == ParamForm::Keyword || p.form == ParamForm::Flag) && tok.kind == TokenKind::Bare &&
                   p.name == tok.text;
        });
        if (option != params.end()) {
            size_t i = static_cast<size_t>(option - params.begin());
            if (given[i]) {
                error = name + ": " + std::string(option->name) + " is given twice";
                return std::nullopt;
            }
            given[i] = true;
            if (option->form == ParamForm::Flag) {
                args[i] = Arg(true);
                ++t;
                continue;
            }
            if (t + 1 >= tokens.size()) {
                error = name + ": " + std::string(option->name) + " needs " + std::string(option->valueName);
                return std::nullopt;
            }
            std::string why;
            // A keyword's value is exactly one token, so a kind that reads two, such as Date,
            // cannot be used with a keyword.
            auto a = convert(*option, tokens.subspan(t + 1, 1), why);
            if (!a)
                return wrong(*option, tokens.subspan(t + 1, 1), why);
            args[i] = std::move(*a);
            t += 2;
            continue;
        }
        // The token is the next optional positional it fits; those it skips keep their fallback.
        if (next >= positional.size())
            return arity();
        std::string firstWhy;
        bool taken = false;
        // With an optional number followed by an optional name, the token "foo" fails as a number
        // and fills the name. next then passes both, so a later "5" can no longer become the
        // number and is reported as one argument too many.
        for (size_t j = next; j < positional.size() && !taken; ++j) {
            const Param& p = params[positional[j]];
            if (tokens.size() - t < p.tokenCount())
                continue;
            std::string why;
            if (auto a = convert(p, tokens.subspan(t, p.tokenCount()), why)) {
                args[positional[j]] = std::move(*a);
                t += p.tokenCount();
                next = j + 1;
                taken = true;
            } else if (j == next) {
                // The message names the first parameter still open, so only that one's reason is
                // kept.
                firstWhy = why;
            }
        }
        if (!taken)
            return wrong(params[positional[next]], tokens.subspan(t, 1), firstWhy);
    }

    // Runs last, when each slot holds a converted value or its fallback, so a check can compare
    // arguments with each other. An empty answer means there is no objection.
    if (command.check) {
        std::string problem = command.check(args);
        if (!problem.empty()) {
            error = name + ": " + problem;
            return std::nullopt;
        }
    }
    return args;
}

} // namespace scenario
