/*
 * Blanks effect-framework constructs by walking the tokens of the source one global statement at a
 * time. Statement looks at the first word after the qualifiers and either blanks the whole
 * statement or hands it to Declaration, which blanks parts of it. Each handler returns the index
 * where the next statement begins, and that index has to grow or the loop in Run would not end.
 * Tokens are made once from the source as given, while the blanks go into a separate copy, so this
 * relies on blanking leaving the offsets of the remaining text unchanged.
 */
#include "Platform/Shaders/HlslEffectSyntax.h"

#include "Platform/Shaders/HlslLexer.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Platform {
namespace {

using Hlsl::IsToken;
using Hlsl::Lower;
using Hlsl::Token;
using Hlsl::TokenKind;

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool IsQualifier(const Token& token)
{
    return IsOneOf(token.text, {"static", "uniform", "shared", "extern", "const", "volatile", "row_major",
                                "column_major"});
}

// Globals that exist only for the effect framework (compared without case).
bool IsEffectOnlyType(const Token& token)
{
    return token.kind == TokenKind::Identifier &&
           IsOneOf(Lower(token.text), {"texture", "texture1d", "texture2d", "texture3d", "texturecube",
                                       "string", "vertexshader", "pixelshader", "stateblock"});
}

bool IsTechnique(const Token& token)
{
    return IsOneOf(token.text, {"technique", "technique10", "technique11", "Technique"});
}

bool IsOpening(const Token& token)
{
    return token.kind == TokenKind::Punctuation && IsOneOf(token.text, {"(", "[", "{"});
}

class Blanker {
public:
    explicit Blanker(std::string_view source) : m_text(source), m_tokens(Hlsl::Tokenize(source)) {}

    // Moves the text out of the object, so it can be called once per Blanker.
    std::string Run()
    {
        size_t i = 0;
        while (i < m_tokens.size())
            i = Statement(i);
        return std::move(m_text);
    }

private:
    // Index of the ';' that ends the statement at `i`, jumping over brackets.
    size_t StatementEnd(size_t i) const
    {
        for (; i < m_tokens.size(); ++i) {
            if (IsOpening(m_tokens[i]) || IsToken(m_tokens[i], "<")) // '<' opens an annotation here
                i = Hlsl::MatchingClose(m_tokens, i);
            else if (IsToken(m_tokens[i], ";"))
                return i;
            // An unmatched bracket can carry `i` to the end of the tokens, so the index is tested
            // again before the loop goes on.
            if (i >= m_tokens.size())
                break;
        }
        return m_tokens.size();
    }

    // Handles the global statement starting at `i`; returns the index after it.
    size_t Statement(size_t i)
    {
        if (m_tokens[i].kind == TokenKind::Directive || m_tokens[i].kind != TokenKind::Identifier)
            return i + 1;
        size_t j = i;
        while (j < m_tokens.size() && IsQualifier(m_tokens[j]))
            ++j;
        if (j >= m_tokens.size())
            return j;
        if (IsTechnique(m_tokens[j])) {
            // A technique ends at its closing brace and needs no ';'. Blanking starts at `i`, so
            // its name and anything else before the brace goes too.
            size_t open = j;
            while (open < m_tokens.size() && !IsToken(m_tokens[open], "{"))
                ++open;
            const size_t close = open < m_tokens.size() ? Hlsl::MatchingClose(m_tokens, open) : open;
            Hlsl::Blank(m_text, m_tokens, i, close);
            return close + 1;
        }
        if (IsEffectOnlyType(m_tokens[j])) {
            const size_t end = StatementEnd(j);
            Hlsl::Blank(m_text, m_tokens, i, end);
            return end + 1;
        }
        // The body of a struct or cbuffer does not end its statement: in `struct S { ... } s;` the
        // scan must go on to the ';'.
        return Declaration(i, IsToken(m_tokens[j], "struct") || IsToken(m_tokens[j], "cbuffer"));
    }

    // A variable, function or struct declaration: blanks its annotations and a
    // sampler_state initialiser.
    size_t Declaration(size_t i, bool needsSemicolon)
    {
        // Set at the first '='. From then on a '<' is a comparison and not an annotation, and a
        // '{' opens a value list and not a function body.
        bool initialiser = false;
        bool function = false;
        for (size_t k = i; k < m_tokens.size(); ++k) {
            const Token& token = m_tokens[k];
            if (token.kind == TokenKind::Directive)
                continue;
            if (IsToken(token, ";"))
                return k + 1;
            if (IsToken(token, "=")) {
                initialiser = true;
                if (k + 2 < m_tokens.size() && Lower(m_tokens[k + 1].text) == "sampler_state" &&
                    IsToken(m_tokens[k + 2], "{")) {
                    const size_t close = Hlsl::MatchingClose(m_tokens, k + 2);
                    // Blanks from the '=' to the closing brace, so `sampler s = sampler_state {
                    // ... };` keeps `sampler s` and its ';'.
                    Hlsl::Blank(m_text, m_tokens, k, close);
                    k = close;
                }
            } else if (IsToken(token, "<") && !initialiser && StartsAnnotation(k)) {
                const size_t close = Hlsl::MatchingClose(m_tokens, k);
                Hlsl::Blank(m_text, m_tokens, k, close);
                k = close;
            } else if (IsToken(token, "(")) {
                // A parenthesis before any '=' marks a function. `float4 c : register(c0);` sets
                // the flag as well, without effect, as its ';' returns before a '{' is met.
                function = function || !initialiser;
                k = Hlsl::MatchingClose(m_tokens, k);
            } else if (IsToken(token, "[")) {
                k = Hlsl::MatchingClose(m_tokens, k);
            } else if (IsToken(token, "{")) {
                k = Hlsl::MatchingClose(m_tokens, k);
                if (function && !initialiser && !needsSemicolon)
                    return k + 1; // a function body ends its definition
            }
        }
        return m_tokens.size();
    }

    // An annotation follows the declared name or its semantic; a '<' after vector or
    // matrix opens template arguments.
    bool StartsAnnotation(size_t k) const
    {
        if (k == 0)
            return false;
        const Token& before = m_tokens[k - 1];
        // Covers an annotation after a register binding, as in `sampler s : register(s0) < ... >`.
        if (IsToken(before, ")"))
            return true;
        return before.kind == TokenKind::Identifier && !IsOneOf(before.text, {"vector", "matrix"});
    }

    std::string m_text;
    std::vector<Token> m_tokens;
};

} // namespace

std::string BlankEffectSyntax(std::string_view source)
{
    return Blanker(source).Run();
}

} // namespace Platform
