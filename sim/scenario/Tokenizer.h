#pragma once
// Tokenizer: one line of a scenario split into tokens. A line is accepted only when it is valid
// UTF-8 without control characters (tabs aside). Tokens are separated by spaces or tabs; `#`
// outside quotes ends the line; "..." is one string token (escapes \" \\ \n); (...) is one group
// token, not nested, read whole with its spaces. Work is linear in the line's length.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scenario {

enum class TokenKind { Bare, Quoted, Group };

struct Token {
    TokenKind kind = TokenKind::Bare;
    std::string text;  // a string's unescaped content, a group's inside without the parentheses
    size_t begin = 0;  // byte offsets of the token in the line, quotes and parentheses included
    size_t end = 0;
};

struct TokenizedLine {
    std::vector<Token> tokens;
    std::string error; // empty when the line is well formed
    size_t comment = std::string_view::npos; // offset of the `#` that ends the line, if any
};

class Tokenizer {
public:
    static TokenizedLine split(std::string_view line);
    // 1-based column (in characters) of a byte offset of a valid UTF-8 line.
    static size_t column(std::string_view line, size_t offset);
};

} // namespace scenario
