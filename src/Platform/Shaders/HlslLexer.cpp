/*
 * Cuts HLSL text into tokens in one forward pass and offers the helpers that rewrites need on top
 * of them. Tokenize picks a token's kind from its first character and leaves preprocessor lines
 * and numbers to DirectiveEnd and NumberEnd. MatchingClose and Blank then work on token indices,
 * whose offsets lead back to the text. Nothing is kept between calls, and an unclosed comment,
 * string or bracket ends the scan of it instead of raising an error.
 */
#include "Platform/Shaders/HlslLexer.h"

#include <algorithm>
#include <cctype>

namespace Platform::Hlsl {
namespace {

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The end of a preprocessor line, continuation lines included.
size_t DirectiveEnd(std::string_view s, size_t i)
{
    while (i < s.size() && s[i] != '\n') {
        // A backslash before the break joins the next line on: i jumps to the '\n' and the
        // increment below steps over it, so the loop goes on. The '\r' test does the same for CRLF
        // text.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r'))
            i = s.find('\n', i + 1) == std::string_view::npos ? s.size() : s.find('\n', i + 1);
        ++i;
    }
    // When a continuation has no '\n' left, i becomes s.size() and is then incremented, so it can
    // be one too large here.
    return std::min(i, s.size());
}

size_t NumberEnd(std::string_view s, size_t start)
{
    const bool hex = start + 1 < s.size() && s[start] == '0' && (s[start + 1] == 'x' || s[start + 1] == 'X');
    size_t i = start + 1;
    while (i < s.size()) {
        const char c = s[i];
        // A sign belongs to the number only straight after an exponent letter: 1.5e-3 is one
        // token, while 0x1E+2 ends before the plus, since E is a digit there.
        const bool exponentSign = !hex && (c == '+' || c == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E');
        if (!IsIdentifierChar(c) && c != '.' && !exponentSign)
            break;
        ++i;
    }
    return i;
}

} // namespace

std::vector<Token> Tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    bool lineStart = true; // only blanks so far on this line
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            // Stops at the line break, not past it, so that the loop sets lineStart and a # on the
            // next line still opens a directive.
            i = s.find('\n', i);
            i = i == std::string_view::npos ? s.size() : i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t close = s.find("*/", i + 2);
            i = close == std::string_view::npos ? s.size() : close + 2;
            continue;
        }
        // What no branch below claims is punctuation of one character, so >> gives two tokens and
        // MatchingClose can count nested angle brackets.
        size_t end = i + 1;
        TokenKind kind = TokenKind::Punctuation;
        if (c == '#' && lineStart) {
            kind = TokenKind::Directive;
            end = DirectiveEnd(s, i);
        } else if (IsIdentifierStart(c)) {
            kind = TokenKind::Identifier;
            while (end < s.size() && IsIdentifierChar(s[end]))
                ++end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            kind = TokenKind::Number;
            end = NumberEnd(s, i);
        } else if (c == '"') {
            kind = TokenKind::String;
            while (end < s.size() && s[end] != '"' && s[end] != '\n')
                end += (s[end] == '\\' && end + 1 < s.size()) ? 2 : 1;
            if (end < s.size() && s[end] == '"')
                ++end; // an unclosed string ends with its line
        }
        lineStart = false;
        tokens.push_back({kind, i, end, s.substr(i, end - i)});
        i = end;
    }
    return tokens;
}

bool IsToken(const Token& token, std::string_view text)
{
    return token.text == text;
}

size_t MatchingClose(const std::vector<Token>& tokens, size_t open)
{
    const std::string_view opening = tokens[open].text;
    const std::string_view closing = opening == "(" ? ")" : opening == "[" ? "]" : opening == "{" ? "}" : ">";
    size_t depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Punctuation)
            continue;
        if (tokens[i].text == opening)
            ++depth;
        else if (tokens[i].text == closing && --depth == 0)
            return i;
    }
    return tokens.size();
}

// Both indices are inclusive. Only the offsets are used, so `text` must still have the length and
// layout it had when tokenized.
void Blank(std::string& text, const std::vector<Token>& tokens, size_t firstToken, size_t lastToken)
{
    if (firstToken >= tokens.size() || lastToken < firstToken)
        return;
    lastToken = std::min(lastToken, tokens.size() - 1);
    for (size_t t = firstToken; t <= lastToken; ++t) {
        // Skipping a directive also keeps the gap behind it, line break and comments included.
        if (tokens[t].kind == TokenKind::Directive)
            continue;
        // The token and the comments and blanks up to the next one.
        const size_t end = t + 1 < tokens.size() && t < lastToken ? tokens[t + 1].begin : tokens[t].end;
        for (size_t i = tokens[t].begin; i < end; ++i)
            if (text[i] != '\n' && text[i] != '\r')
                text[i] = ' ';
    }
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace Platform::Hlsl
