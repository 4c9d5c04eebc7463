/*
 * Cuts one line into bare words, quoted strings and parenthesised groups, and notes where a
 * comment starts. The whole line is first checked as UTF-8, so the later steps can work byte by
 * byte and still count columns in characters. A token carries its decoded text along with its byte
 * range in the line, which lets a caller quote the source as written. The first fault ends the
 * work: the result then holds an error and no tokens.
 */
#include "Tokenizer.h"

#include <cstdio>

namespace scenario {

namespace {

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF included), or npos.
size_t firstInvalidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        // These bounds apply to the first continuation byte, where the special cases show: E0 80
        // would be overlong, ED A0 starts a surrogate and F4 90 lies past U+10FFFF. Leads such as
        // C0, C1 and F5 are refused outright below.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            return i;
        }
        // The sequence takes n + 1 bytes: with n = 2 and two bytes left, 2 <= 2 means it is cut
        // short.
        if (s.size() - i <= n)
            return i;
        for (size_t k = 1; k <= n; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
                return i;
        }
        i += n + 1;
    }
    return std::string_view::npos;
}

bool isControl(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string at(std::string_view line, size_t offset)
{
    return "at column " + std::to_string(Tokenizer::column(line, offset));
}

} // namespace

size_t Tokenizer::column(std::string_view line, size_t offset)
{
    size_t col = 1;
    // Continuation bytes do not count, so a `#` after a two-byte letter, at offset 2, is in column
    // 2.
    for (size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++col;
    return col;
}

TokenizedLine Tokenizer::split(std::string_view line)
{
    TokenizedLine out;
    if (size_t bad = firstInvalidUtf8(line); bad != std::string_view::npos) {
        out.error = "invalid UTF-8 " + at(line, bad);
        return out;
    }
    auto fail = [&](std::string message) {
        out.tokens.clear();
        out.error = std::move(message);
        return out;
    };
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            // Outside strings and groups a `#` starts a comment even straight after a word: `a#b`
            // gives the token `a` and a comment at 1.
            out.comment = i;
            break;
        }
        if (isControl(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            return fail(std::string("control character ") + hex + " " + at(line, i));
        }
        Token t;
        t.begin = i;
        if (c == '"') {
            t.kind = TokenKind::Quoted;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (isControl(d)) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(d)));
                    return fail(std::string("control character ") + hex + " " + at(line, i) + " (write \\n for a new line)");
                }
                // An escape takes two bytes and adds one: the six bytes `"a\"b"` give a text of
                // three, while the token's range still covers all six.
                if (d == '\\') {
                    char e = i + 1 < line.size() ? line[i + 1] : '\0';
                    if (e == '"' || e == '\\')
                        t.text += e;
                    else if (e == 'n')
                        t.text += '\n';
                    else if (i + 1 >= line.size())
                        break; // unterminated, reported below
                    else
                        return fail("unknown escape \\" + std::string(1, e) + " " + at(line, i) +
                                    " (a string knows \\\" \\\\ and \\n)");
                    i += 2;
                    continue;
                }
                t.text += d;
                ++i;
            }
            if (!closed)
                return fail("unterminated string starting " + at(line, t.begin));
            // Without this, `"a"b` would pass as two tokens.
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#')
                return fail("text straight after a closing quote " + at(line, i));
        } else if (c == '(') {
            t.kind = TokenKind::Group;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                if (d == ')') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '(')
                    return fail("nested parenthesis " + at(line, i));
                // None of these can stand in a group, so the group counts as unterminated and the
                // message points at its opening.
                if (d == '"' || d == '#' || isControl(d))
                    break;
                t.text += d;
                ++i;
            }
            if (!closed)
                return fail("unterminated parenthesis starting " + at(line, t.begin));
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#')
                return fail("text straight after a closing parenthesis " + at(line, i));
        } else {
            // The first byte is no blank, `#`, control character or opening mark, so this loop
            // takes at least one byte or fails, and the outer loop moves on.
            while (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
                char d = line[i];
                if (d == '"')
                    return fail("a quote inside a word " + at(line, i));
                if (d == ')')
                    return fail("unmatched \")\" " + at(line, i));
                if (d == '(')
                    return fail("a parenthesis inside a word " + at(line, i) + " (quote the text)");
                if (isControl(d))
                    break; // reported as a control character on the next turn
                t.text += d;
                ++i;
            }
        }
        // One past the last byte, closing quote or parenthesis included.
        t.end = i;
        out.tokens.push_back(std::move(t));
    }
    return out;
}

} // namespace scenario
