/*
 * Refuses shader text by its tokens, with three separate checks that share no state. Each returns
 * a formatted error for the first problem it meets, placed by ErrorAt, or nullopt when it finds
 * none. BadNesting keeps a stack of open brackets, RedeclaredGlobal runs a GlobalScan that
 * remembers the type of every global name it records, and UnnamedEntryParameter splits the entry
 * point's parameter list at its top-level commas. The latter two jump over brackets with
 * MatchingClose and guard against a partner that is not found.
 */
#include "Platform/Shaders/HlslGuards.h"

#include "Platform/Shaders/HlslLexer.h"
#include "Platform/Shaders/ShaderAssembler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace Platform::Hlsl {
namespace {

// Shared limit for open brackets, for parentheses on a preprocessor line and for unary operators
// in a row.
constexpr int kMaxNesting = 256;

// Turns a character offset into a 1-based line and column. In "a;\nb )" the ')' has offset 5: one
// line break precedes it, so the line is 2, and the column is 5 - 3 + 1 = 3.
std::string ErrorAt(std::string_view source, size_t offset, const std::string& text)
{
    const auto before = source.substr(0, offset);
    const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    const int column =
        static_cast<int>(offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
    return FormatShaderError(line, column, text);
}

bool IsQualifier(std::string_view word)
{
    for (std::string_view q : {"static", "uniform", "shared", "extern", "const", "volatile", "row_major",
                               "column_major", "inline", "precise"})
        if (word == q)
            return true;
    return false;
}

// The global declarations of a text, statement by statement.
class GlobalScan {
public:
    explicit GlobalScan(std::string_view source) : m_source(source), m_tokens(Tokenize(source))
    {
        // Without the directives a statement consists of declaration tokens alone, so the scan
        // needs no test for them between two words.
        std::erase_if(m_tokens, [](const Token& t) { return t.kind == TokenKind::Directive; });
    }

    std::optional<std::string> Run()
    {
        // Every path through Statement moves `m_at` forward, and a change must keep that or this
        // loop would not end.
        while (m_at < m_tokens.size())
            if (auto error = Statement())
                return error;
        return std::nullopt;
    }

private:
    bool Is(std::string_view text) const { return m_at < m_tokens.size() && m_tokens[m_at].text == text; }
    bool IsIdentifier() const
    {
        return m_at < m_tokens.size() && m_tokens[m_at].kind == TokenKind::Identifier;
    }
    // May leave `m_at` past the end when the bracket has no partner. Is and IsIdentifier test the
    // bound first, so they then answer false.
    void SkipBracket() { m_at = MatchingClose(m_tokens, m_at) + 1; }
    // To the ';' or past the '}' that ends the statement.
    void SkipRest()
    {
        while (m_at < m_tokens.size() && !Is(";")) {
            if (Is("(") || Is("[") || Is("{"))
                SkipBracket();
            else
                ++m_at;
        }
        // Steps over the ';' itself, or past the end when there was none.
        ++m_at;
    }

    std::optional<std::string> Declare(const Token& name, const std::string& signature, bool variable)
    {
        // The first declaration of a name fixes its signature, since try_emplace leaves an
        // existing entry alone. `float a; float a[2];` compares "float" with "float[2]" and fails,
        // while repeating `float a;` passes. Structures and functions are recorded but raise no
        // error themselves, so overloads are accepted, yet a variable that reuses their name is
        // refused.
        const auto [found, added] = m_globals.try_emplace(std::string(name.text), signature);
        if (!added && variable && found->second != signature)
            return ErrorAt(m_source, name.begin,
                           "'" + std::string(name.text) + "' is declared again with another type");
        return std::nullopt;
    }

    std::optional<std::string> Statement()
    {
        // Qualifiers stay out of the signature, so `uniform float a` and `float a` count as the
        // same type.
        while (IsIdentifier() && IsQualifier(m_tokens[m_at].text))
            ++m_at;
        if (!IsIdentifier()) {
            if (Is("(") || Is("[") || Is("{"))
                SkipBracket();
            else
                ++m_at;
            return std::nullopt;
        }
        if (Is("struct")) {
            ++m_at;
            if (IsIdentifier())
                if (auto error = Declare(m_tokens[m_at], "struct", false))
                    return error;
            SkipRest();
            return std::nullopt;
        }
        std::string type(m_tokens[m_at++].text);
        // Template arguments belong to the type. Joining the tokens drops the spacing, so
        // `vector<float, 4>` and `vector<float,4>` compare equal.
        if (Is("<")) {
            const size_t close = MatchingClose(m_tokens, m_at);
            for (; m_at <= close && m_at < m_tokens.size(); ++m_at)
                type += m_tokens[m_at].text;
        }
        // One round per declared name. `float a, b[2];` records a as "float" and b as "float[2]",
        // each built from the same base type.
        while (IsIdentifier()) {
            const Token& name = m_tokens[m_at++];
            if (Is("(")) { // a function: its parameters and body
                SkipBracket();
                // Passes a return semantic such as `: COLOR` to reach the body, or the ';' of a
                // prototype.
                while (m_at < m_tokens.size() && !Is("{") && !Is(";"))
                    ++m_at;
                if (Is("{"))
                    SkipBracket();
                else
                    ++m_at;
                return Declare(name, "function", false);
            }
            std::string signature = type;
            while (Is("[")) {
                // The limit keeps the copy inside the token list when the ']' is missing. The list
                // is not empty here, so the subtraction cannot wrap.
                const size_t close = std::min(MatchingClose(m_tokens, m_at), m_tokens.size() - 1);
                for (; m_at <= close; ++m_at)
                    signature += m_tokens[m_at].text;
            }
            if (auto error = Declare(name, signature, true))
                return error;
            while (m_at < m_tokens.size() && !Is(",") && !Is(";")) { // semantics, initialiser
                // Jumping over brackets keeps the commas of an initialiser such as `{1, 2}` from
                // being taken for the start of the next name.
                if (Is("(") || Is("[") || Is("{"))
                    SkipBracket();
                else
                    ++m_at;
            }
            if (!Is(","))
                break;
            ++m_at;
        }
        SkipRest();
        return std::nullopt;
    }

    std::string_view m_source;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    std::map<std::string, std::string> m_globals; // name: its type, "struct" or "function"
};

} // namespace

std::optional<std::string> BadNesting(std::string_view source)
{
    std::vector<Token> open; // the brackets open at this point
    int unaryRun = 0;
    for (const Token& token : Tokenize(source)) {
        if (token.kind == TokenKind::Directive) {
            int depth = static_cast<int>(open.size()); // a preprocessor line's brackets close on that line
            // A directive is a single token, so its parentheses are counted character by
            // character. The count starts from the brackets already open and is dropped after the
            // line, leaving `open` as it was.
            for (char c : token.text) {
                depth += (c == '(') ? 1 : (c == ')') ? -1 : 0;
                if (depth > kMaxNesting)
                    return ErrorAt(source, token.begin, "expression nested too deeply");
            }
            continue;
        }
        const std::string_view text = token.text;
        if (text == "(" || text == "[" || text == "{") {
            open.push_back(token);
            if (open.size() > static_cast<size_t>(kMaxNesting))
                return ErrorAt(source, token.begin, "expression nested too deeply");
        } else if (text == ")" || text == "]" || text == "}") {
            // With nothing open the expected character is 0, which no bracket equals, so the error
            // branch is taken before open.back() or pop_back() could touch an empty stack.
            const char expected = open.empty()              ? 0
                                  : open.back().text == "(" ? ')'
                                  : open.back().text == "[" ? ']'
                                                            : '}';
            if (text[0] != expected)
                return ErrorAt(source, token.begin,
                               open.empty() ? "'" + std::string(text) + "' closes nothing"
                                            : "'" + std::string(text) + "' does not close '" +
                                                  std::string(open.back().text) + "'");
            open.pop_back();
        }
        const bool unary = text == "-" || text == "+" || text == "!" || text == "~";
        // Any other token resets the run, so `-(-(` is limited by the bracket count instead. A
        // binary minus counts too: `a - -b` makes a run of two.
        unaryRun = unary ? unaryRun + 1 : 0;
        if (unaryRun > kMaxNesting)
            return ErrorAt(source, token.begin, "expression nested too deeply");
    }
    // Reports the bracket opened last among those still open.
    if (!open.empty())
        return ErrorAt(source, open.back().begin, "'" + std::string(open.back().text) + "' is not closed");
    return std::nullopt;
}

std::optional<std::string> RedeclaredGlobal(std::string_view source)
{
    return GlobalScan(source).Run();
}

namespace {

// A built-in type's name: a numeric scalar, vector or matrix, or an object type.
bool IsTypeWord(std::string_view word)
{
    for (std::string_view prefix : {"float", "half", "double", "int", "uint", "bool", "dword", "min16",
                                    "vector", "matrix", "sampler", "texture", "Texture"})
        if (word.substr(0, prefix.size()) == prefix) {
            // The first matching prefix decides. `float4x4` leaves "4x4" and is a type, while
            // `interest` leaves "erest" after "int" and is not.
            const std::string_view rest = word.substr(prefix.size());
            return std::all_of(rest.begin(), rest.end(),
                               [](char c) { return std::isdigit(c) || c == 'x'; }) ||
                   prefix == "sampler" || prefix == "texture" || prefix == "Texture";
        }
    return false;
}

// Whether the parameter in tokens [first, last) names itself: the last word before its
// semantic or default value (array sizes aside) follows another word and is no type.
bool NamedParameter(const std::vector<Token>& tokens, size_t first, size_t last)
{
    size_t end = first;
    while (end < last && !IsToken(tokens[end], ":") && !IsToken(tokens[end], "="))
        ++end;
    // Steps back over array sizes, so that in `float4 pos[2] : POSITION` the last word examined is
    // `pos`.
    while (end > first && IsToken(tokens[end - 1], "]")) {
        size_t open = end - 1;
        while (open > first && !IsToken(tokens[open], "["))
            --open;
        end = open;
    }
    // A lone `void` stands for an empty parameter list and passes.
    if (end - first == 1 && IsToken(tokens[first], "void") && end == last)
        return true;
    // `float4 : POSITION` has too few words, and in `const float4` the last word is a type, so
    // both count as unnamed.
    if (end - first < 2 || tokens[end - 1].kind != TokenKind::Identifier || IsTypeWord(tokens[end - 1].text))
        return false;
    return tokens[end - 2].kind == TokenKind::Identifier || IsToken(tokens[end - 2], ">");
}

} // namespace

std::optional<std::string> UnnamedEntryParameter(std::string_view source, std::string_view entryPoint)
{
    const std::vector<Token> tokens = Tokenize(source);
    for (size_t i = 1; i + 1 < tokens.size(); ++i) {
        // The word before the name must be an identifier, as the return type is in `float4 main(`.
        // Starting at 1 makes that look back valid.
        if (tokens[i].text != entryPoint || !IsToken(tokens[i + 1], "(") ||
            tokens[i - 1].kind != TokenKind::Identifier)
            continue;
        const size_t close = MatchingClose(tokens, i + 1);
        if (close >= tokens.size() || close == i + 2)
            continue;
        size_t first = i + 2;
        // Runs up to and including the closing parenthesis, which ends the last parameter just as
        // a comma ends the others.
        for (size_t k = first; k <= close; ++k) {
            if (k < close &&
                (IsToken(tokens[k], "(") || IsToken(tokens[k], "[") || IsToken(tokens[k], "<"))) {
                // Stopping at close - 1 lets the loop step onto `close` next, so the last
                // parameter is still checked when a '<' or bracket has no partner inside the list.
                k = std::min(MatchingClose(tokens, k), close - 1);
                continue;
            }
            if (k < close && !IsToken(tokens[k], ","))
                continue;
            // Between two adjacent commas the parameter has no tokens, so the error is placed at
            // the delimiter.
            if (!NamedParameter(tokens, first, k))
                return ErrorAt(source, tokens[first < k ? first : k].begin,
                               "a parameter of '" + std::string(entryPoint) + "' has no name");
            first = k + 1;
        }
    }
    return std::nullopt;
}

} // namespace Platform::Hlsl
