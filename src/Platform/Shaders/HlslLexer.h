// A light tokenizer of HLSL text for the rewrites done before glslang sees a file:
// identifiers, numbers, strings, punctuation and whole preprocessor lines, each with
// its place in the text. Comments and blanks are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Hlsl {

enum class TokenKind { Identifier, Number, String, Punctuation, Directive };

struct Token {
    TokenKind kind;
    size_t begin; // offset into the text
    size_t end;   // one past the last character
    std::string_view text;
};

// Splits `source` into tokens; `source` must outlive them.
std::vector<Token> Tokenize(std::string_view source);

// Index of the token that closes the bracket at `open` ('(' ')', '[' ']', '{' '}', '<' '>'),
// counting nested brackets of the same kind; tokens.size() when it is never closed.
size_t MatchingClose(const std::vector<Token>& tokens, size_t open);

// Replaces the characters [begin, end) of `text` by blanks, keeping line breaks and
// the preprocessor lines among them, so lines and columns stay where they were.
void Blank(std::string& text, const std::vector<Token>& tokens, size_t firstToken, size_t lastToken);

bool IsToken(const Token& token, std::string_view text);
// The text in ASCII lower case: names, states and values of effect files compare without case.
std::string Lower(std::string_view text);

} // namespace Platform::Hlsl
