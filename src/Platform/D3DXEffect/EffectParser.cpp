/*
 * Turns effect text into parameter, technique and pass descriptions by moving one cursor, m_at,
 * through a token list. ParseEffect builds a Parser and calls Run, which looks at the first word
 * of each top-level item and hands it to the technique, skipping or declaration code; these fill
 * m_desc. A fault throws ParseError with a byte offset, taken from the cursor, and ParseEffect
 * turns that into a line and column. The helpers share the cursor, so each one relies on being
 * entered at the right token and leaves it just past what it consumed.
 */
#include "Platform/D3DXEffect/EffectParser.h"

#include "Platform/D3DXEffect/EffectStates.h"
#include "Platform/Shaders/HlslCompiler.h"
#include "Platform/Shaders/HlslLexer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>

namespace Platform::Effect {
namespace {

using Hlsl::IsToken;
using Hlsl::Lower;
using Hlsl::Token;
using Hlsl::TokenKind;

// A piece of the text as an error line quotes it: one line, not too long.
std::string Quoted(std::string_view text)
{
    // Longer text is cut: 41 characters give the first 40 and then "...". Control characters
    // become spaces so that the quote can't break the error line.
    constexpr size_t kMaxQuoted = 40;
    std::string quoted;
    for (char c : text.substr(0, kMaxQuoted))
        quoted += std::iscntrl(static_cast<unsigned char>(c)) ? ' ' : c;
    return "'" + quoted + (text.size() > kMaxQuoted ? "...'" : "'");
}

// Thrown by Fail and caught in ParseEffect. The offset counts bytes from the start of the parsed
// text.
struct ParseError {
    size_t offset;
    std::string text;
};

struct TypeDesc {
    D3DXPARAMETER_CLASS parameterClass;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns;
};

// Matches without regard to case, unlike NumericType, so "Texture2D" and "texture2d" give the same
// type. The result is null for a word that isn't in the table.
std::optional<TypeDesc> ObjectType(std::string_view word)
{
    const std::string lower = Lower(word);
    struct Named {
        std::string_view name;
        D3DXPARAMETER_TYPE type;
    };
    static constexpr Named kObjects[] = {
        {"texture", D3DXPT_TEXTURE},         {"texture1d", D3DXPT_TEXTURE1D},
        {"texture2d", D3DXPT_TEXTURE2D},     {"texture3d", D3DXPT_TEXTURE3D},
        {"texturecube", D3DXPT_TEXTURECUBE}, {"sampler", D3DXPT_SAMPLER},
        {"sampler1d", D3DXPT_SAMPLER1D},     {"sampler2d", D3DXPT_SAMPLER2D},
        {"sampler3d", D3DXPT_SAMPLER3D},     {"samplercube", D3DXPT_SAMPLERCUBE},
        {"string", D3DXPT_STRING},
    };
    for (const Named& named : kObjects)
        if (lower == named.name)
            return TypeDesc{D3DXPC_OBJECT, named.type, 1, 1};
    return std::nullopt;
}

// Splits a type word into a scalar name and an optional size: "float" is a scalar, "float3" a
// vector of 1 row and 3 columns, "float4x3" a matrix of 4 rows and 3 columns. Half and double are
// stored as float, uint and dword as int. Null means that the word is no numeric type, which
// Declaration takes further.
std::optional<TypeDesc> NumericType(std::string_view word)
{
    struct Scalar {
        std::string_view name;
        D3DXPARAMETER_TYPE type;
    };
    static constexpr Scalar kScalars[] = {
        {"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT}, {"int", D3DXPT_INT},
        {"uint", D3DXPT_INT},    {"dword", D3DXPT_INT},  {"bool", D3DXPT_BOOL}};
    for (const Scalar& scalar : kScalars) {
        // A matching prefix is not enough: the rest must be empty, one digit, or digit-x-digit
        // with digits 1 to 4. A structure called "floatData" therefore falls through to null.
        if (word.substr(0, scalar.name.size()) != scalar.name)
            continue;
        const std::string_view rest = word.substr(scalar.name.size());
        const auto digit = [](char c) { return c >= '1' && c <= '4'; };
        if (rest.empty())
            return TypeDesc{D3DXPC_SCALAR, scalar.type, 1, 1};
        if (rest.size() == 1 && digit(rest[0]))
            return TypeDesc{D3DXPC_VECTOR, scalar.type, 1, static_cast<UINT>(rest[0] - '0')};
        if (rest.size() == 3 && digit(rest[0]) && rest[1] == 'x' && digit(rest[2]))
            return TypeDesc{D3DXPC_MATRIX_ROWS, scalar.type, static_cast<UINT>(rest[0] - '0'),
                            static_cast<UINT>(rest[2] - '0')};
    }
    return std::nullopt;
}

bool IsQualifier(std::string_view word)
{
    for (std::string_view q :
         {"uniform", "shared", "extern", "const", "volatile", "row_major", "column_major"})
        if (word == q)
            return true;
    return false;
}

// Both the source text and the macro map must outlive the parser: the tokens refer to the text,
// and m_macros is a reference to the caller's map.
class Parser {
public:
    Parser(std::string_view text, const std::map<std::string, std::string>& macros)
        : m_tokens(Hlsl::Tokenize(text)), m_macros(macros)
    {
        // Preprocessor lines stay in the text for the HLSL compiler; the parser skips them.
        std::erase_if(m_tokens, [](const Token& t) { return t.kind == TokenKind::Directive; });
    }

    // Moves m_desc out at the end, so a Parser is good for one run.
    EffectDesc Run()
    {
        while (m_at < m_tokens.size()) {
            const std::string_view word = Peek().text;
            // Anything that isn't a technique, a skipped statement or a stray semicolon is taken
            // as a declaration, and that includes functions. Declaration tells them apart once it
            // has read the name.
            if (word == "technique" || word == "Technique" || word == "technique10" || word == "technique11")
                Technique();
            else if (word == "struct" || word == "typedef" || word == "cbuffer")
                SkipStatement();
            else if (word == ";")
                ++m_at;
            else
                Declaration();
        }
        return std::move(m_desc);
    }

private:
    // Past the last token this returns an empty punctuation token, so callers can test the text or
    // kind without a bounds check. Loops that wait for a closing token still have to test m_at,
    // because the end token matches nothing they wait for.
    const Token& Peek(size_t ahead = 0) const
    {
        static const Token end{TokenKind::Punctuation, 0, 0, {}};
        return m_at + ahead < m_tokens.size() ? m_tokens[m_at + ahead] : end;
    }
    size_t Offset() const { return m_at < m_tokens.size() ? m_tokens[m_at].begin : EndOffset(); }
    // An error at the end of the text is placed right after the last token, not after trailing
    // blanks.
    size_t EndOffset() const { return m_tokens.empty() ? 0 : m_tokens.back().end; }

    // Reports the position of the current token. A caller that has already moved past the faulty
    // token must set m_at back first, as SamplerState, Pass, Shader and StateValue do.
    [[noreturn]] void Fail(const std::string& text) const { throw ParseError{Offset(), text}; }

    void Expect(std::string_view text)
    {
        if (!IsToken(Peek(), text))
            Fail(m_at < m_tokens.size()
                     ? "'" + std::string(text) + "' expected, found '" + std::string(Peek().text) + "'"
                     : "'" + std::string(text) + "' expected at the end of the text");
        ++m_at;
    }
    // Moves the cursor only on a match, so a failed call can be followed by a test for another
    // token.
    bool Accept(std::string_view text)
    {
        if (!IsToken(Peek(), text))
            return false;
        ++m_at;
        return true;
    }
    std::string Identifier(const char* what)
    {
        if (Peek().kind != TokenKind::Identifier)
            Fail(std::string(what) + " expected");
        return std::string(m_tokens[m_at++].text);
    }

    // Jumps past the bracket that opens at the current token.
    void SkipBracket()
    {
        // The cursor stays on the opening bracket until a match is found, so an unclosed bracket
        // is reported where it opens.
        const size_t close = Hlsl::MatchingClose(m_tokens, m_at);
        if (close >= m_tokens.size())
            Fail(Quoted(Peek().text) + " is not closed");
        m_at = close + 1;
    }
    void SkipAnnotation()
    {
        if (IsToken(Peek(), "<"))
            SkipBracket();
    }
    // Brackets are jumped over whole, so the semicolons between the members of a structure don't
    // end the statement; the one after its closing brace does.
    void SkipStatement()
    {
        while (m_at < m_tokens.size() && !IsToken(Peek(), ";")) {
            if (IsToken(Peek(), "{") || IsToken(Peek(), "(") || IsToken(Peek(), "["))
                SkipBracket();
            else
                ++m_at;
        }
        Expect(";");
    }

    // --- parameters ---------------------------------------------------------------

    void Declaration()
    {
        bool isStatic = false;
        // Qualifiers may come in any order and number. Only static has an effect here: the
        // declaration is still parsed and checked, but it's not added to the parameters.
        while (Peek().kind == TokenKind::Identifier &&
               (IsQualifier(Peek().text) || Peek().text == "static")) {
            isStatic = isStatic || Peek().text == "static";
            ++m_at;
        }
        const std::string typeName = Identifier("a type");
        std::optional<TypeDesc> type = NumericType(typeName);
        if (!type)
            type = ObjectType(typeName);
        if (IsToken(Peek(), "<") && (typeName == "vector" || typeName == "matrix")) {
            type = TemplateType(typeName);
        }
        const std::string name = Identifier("a name");
        // A function is recognised by the bracket after its name. Its arguments are jumped over,
        // then whatever precedes the body, such as a return semantic, then the body or, for a
        // prototype, the semicolon. Nothing is recorded.
        if (IsToken(Peek(), "(")) { // a function
            SkipBracket();
            while (m_at < m_tokens.size() && !IsToken(Peek(), "{") && !IsToken(Peek(), ";"))
                IsToken(Peek(), "(") ? SkipBracket() : void(++m_at);
            if (IsToken(Peek(), "{"))
                SkipBracket();
            else
                Expect(";");
            return;
        }
        ParameterDesc parameter;
        parameter.name = name;
        // A type word that neither table knows is taken as the name of a structure, without
        // checking that such a structure was declared.
        if (type) {
            parameter.parameterClass = type->parameterClass;
            parameter.type = type->type;
            parameter.rows = type->rows;
            parameter.columns = type->columns;
        } else { // a structure
            parameter.parameterClass = D3DXPC_STRUCT;
            parameter.type = D3DXPT_VOID;
        }
        if (Accept("[")) {
            if (Peek().kind != TokenKind::Number)
                Fail("array size expected");
            // Base 0 lets the size be written in hexadecimal: 0x10 gives 16 elements. The size
            // must be a number token, so a macro name in its place is an error.
            const long size = std::strtol(std::string(Peek().text).c_str(), nullptr, 0);
            if (size < 1 || size > 65536)
                Fail("array size out of range");
            parameter.elements = static_cast<UINT>(size);
            ++m_at;
            Expect("]");
        }
        // A semantic and a register binding can both follow, in either order. The register is
        // skipped, and if several semantics are given the last one stays.
        while (Accept(":")) {
            if (Peek().text == "register") {
                ++m_at;
                if (!IsToken(Peek(), "("))
                    Fail("'(' expected");
                SkipBracket();
            } else {
                parameter.semantic = Identifier("a semantic");
            }
        }
        SkipAnnotation();
        if (Accept("="))
            Initialiser(parameter);
        Expect(";");
        // Makes defaults exactly rows x columns x elements long: float4 with { 1, 2 } becomes 1,
        // 2, 0, 0, and surplus numbers are dropped. This must come after the initialiser, which
        // appends as many values as it finds. Object and structure parameters are left as they
        // are.
        if (parameter.parameterClass != D3DXPC_OBJECT && parameter.parameterClass != D3DXPC_STRUCT)
            parameter.defaults.resize(static_cast<size_t>(parameter.rows) * parameter.columns *
                                      parameter.elements);
        if (!isStatic)
            m_desc.parameters.push_back(std::move(parameter));
    }

    // Reads vector<type, n> and matrix<type, rows, columns>, with the cursor on the "<". The
    // result is null when the first argument is missing or isn't a numeric type.
    std::optional<TypeDesc> TemplateType(const std::string& typeName)
    {
        const size_t open = m_at;
        SkipBracket();
        std::vector<std::string_view> parts;
        // SkipBracket has left m_at one past the ">", so the arguments are the tokens from open +
        // 1 up to, but not including, m_at - 1.
        for (size_t k = open + 1; k + 1 < m_at; ++k)
            if (!IsToken(m_tokens[k], ","))
                parts.push_back(m_tokens[k].text);
        auto type = parts.empty() ? std::nullopt : NumericType(parts[0]);
        if (!type)
            return std::nullopt;
        // A missing size counts as 4 and one out of range is clamped to 1 to 4: vector<float, 3>
        // gives 3 columns, and vector<float> gives 4.
        const auto count = [&](size_t i) {
            return i < parts.size()
                       ? static_cast<UINT>(std::clamp(std::atoi(std::string(parts[i]).c_str()), 1, 4))
                       : 4u;
        };
        if (typeName == "vector")
            return TypeDesc{D3DXPC_VECTOR, type->type, 1, count(1)};
        return TypeDesc{D3DXPC_MATRIX_ROWS, type->type, count(1), count(2)};
    }

    void Initialiser(ParameterDesc& parameter)
    {
        if (Lower(Peek().text) == "sampler_state") {
            ++m_at;
            SamplerState(parameter);
            return;
        }
        // Numbers in order, however they are grouped: { 1, 2 }, float2(1, 2), 0.5.
        bool negative = false;
        // Stops on the semicolon without consuming it, since Declaration expects it next. Braces,
        // commas and constructor names are passed over.
        while (m_at < m_tokens.size() && !IsToken(Peek(), ";")) {
            const Token& token = Peek();
            if (token.kind == TokenKind::Number) {
                const float value = std::strtof(std::string(token.text).c_str(), nullptr);
                parameter.defaults.push_back(negative ? -value : value);
            } else if (token.text == "true" || token.text == "false") {
                parameter.defaults.push_back(token.text == "true" ? 1.0f : 0.0f);
            }
            // Only a minus directly before a number negates it, because the flag is set anew at
            // each token: { -1, 2 } gives -1 and 2.
            negative = IsToken(token, "-");
            ++m_at;
        }
    }

    void SamplerState(ParameterDesc& sampler)
    {
        Expect("{");
        while (!Accept("}")) {
            if (m_at >= m_tokens.size())
                Fail("'}' expected at the end of the text");
            // Kept so that an unknown state is reported at its name; by then the cursor is past
            // the "=".
            const size_t stateAt = m_at;
            const std::string state = Identifier("a sampler state");
            if (Accept("[")) { // Texture[0] and the like: the index is not used
                ++m_at;
                Expect("]");
            }
            Expect("=");
            // The texture is the name of a parameter, not a number, so it goes into samplerTexture
            // instead of the state list. It may be written as <name>, (name) or just name, and the
            // closing token must match the opening one.
            if (Lower(state) == "texture") {
                const bool angled = Accept("<"), parenthesised = !angled && Accept("(");
                sampler.samplerTexture = Identifier("a texture name");
                if (angled)
                    Expect(">");
                if (parenthesised)
                    Expect(")");
            } else {
                const auto info = FindSamplerState(state);
                if (!info) {
                    m_at = stateAt;
                    Fail("unknown sampler state " + Quoted(state));
                }
                sampler.samplerStates.push_back({info->state, StateValue(*info, state)});
            }
            Expect(";");
        }
    }

    // --- techniques ---------------------------------------------------------------

    void Technique()
    {
        ++m_at;
        TechniqueDesc technique;
        // The name is optional; an unnamed technique keeps an empty string.
        if (Peek().kind == TokenKind::Identifier)
            technique.name = m_tokens[m_at++].text;
        SkipAnnotation();
        Expect("{");
        while (!Accept("}")) {
            if (m_at >= m_tokens.size())
                Fail("'}' expected at the end of the text");
            if (Peek().text != "pass")
                Fail("'pass' expected, found " + Quoted(Peek().text));
            technique.passes.push_back(Pass());
        }
        m_desc.techniques.push_back(std::move(technique));
    }

    // Entered on the word "pass", which Technique has already checked. Render states are appended
    // as they come, so a state set twice appears twice, while a second shader assignment replaces
    // the first.
    PassDesc Pass()
    {
        ++m_at;
        PassDesc pass;
        if (Peek().kind == TokenKind::Identifier)
            pass.name = m_tokens[m_at++].text;
        SkipAnnotation();
        Expect("{");
        while (!Accept("}")) {
            if (m_at >= m_tokens.size())
                Fail("'}' expected at the end of the text");
            const size_t stateAt = m_at;
            const std::string state = Identifier("a state name");
            Expect("=");
            const std::string lower = Lower(state);
            // The assignment fills the optional even when the shader is NULL. An empty optional
            // thus means that the pass doesn't mention this shader, and a filled one with an empty
            // profile means that it sets none.
            if (lower == "vertexshader" || lower == "pixelshader") {
                (lower == "vertexshader" ? pass.vertexShader : pass.pixelShader) =
                    Shader(lower == "pixelshader");
            } else {
                const auto info = FindRenderState(state);
                if (!info) {
                    m_at = stateAt;
                    Fail("unknown state " + Quoted(state));
                }
                pass.renderStates.push_back({info->state, StateValue(*info, state)});
            }
            Expect(";");
        }
        return pass;
    }

    ShaderBinding Shader(bool pixel)
    {
        if (Lower(Peek().text) == "null") {
            ++m_at;
            return {};
        }
        if (Peek().text != "compile")
            Fail("'compile' expected");
        ++m_at;
        ShaderBinding binding;
        binding.profile = Lower(Identifier("a profile"));
        // The first letter of the profile must fit the state: ps_2_0 is accepted for a pixel
        // shader and refused for a vertex shader. The cursor steps back so that the error points
        // at the profile.
        if (!IsHlslProfile(binding.profile) || (binding.profile[0] == 'p') != pixel) {
            --m_at;
            Fail("unknown " + std::string(pixel ? "pixel" : "vertex") + " shader profile " +
                 Quoted(binding.profile));
        }
        binding.entry = Identifier("a function name");
        if (!IsToken(Peek(), "("))
            Fail("'(' expected");
        if (!IsToken(Peek(1), ")"))
            Fail("shader functions take no arguments here");
        // Steps over both brackets, which the two checks above have just seen at the cursor and
        // one past it.
        m_at += 2;
        return binding;
    }

    // A value: a name of the state's kind, a macro standing for one, a number, or
    // true/false.
    DWORD StateValue(const StateInfo& info, const std::string& state)
    {
        bool negative = Accept("-");
        std::string text(Peek().text);
        if (Peek().kind == TokenKind::Identifier) {
            // The macro's text is used as it stands, so a macro that names another macro isn't
            // followed further. One with an empty definition leaves the word unchanged.
            const auto macro = m_macros.find(text);
            if (macro != m_macros.end() && !macro->second.empty())
                text = macro->second;
        }
        ++m_at;
        if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) {
            // Float states travel as the bit pattern of the float inside a DWORD: 0.5 is stored as
            // 0x3F000000, not as a rounded integer.
            if (info.kind == ValueKind::Float) {
                const float value = std::strtof(text.c_str(), nullptr);
                return std::bit_cast<DWORD>(negative ? -value : value);
            }
            const DWORD value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 0));
            // Unsigned subtraction wraps by definition, so -1 becomes 0xFFFFFFFF.
            return negative ? 0u - value : value;
        }
        // For a state that takes plain or floating numbers, a word is looked up among the Bool
        // names; other kinds use their own list.
        const ValueKind kind =
            info.kind == ValueKind::Number || info.kind == ValueKind::Float ? ValueKind::Bool : info.kind;
        const auto value = FindStateValue(kind, text);
        if (!value) {
            --m_at;
            Fail("unknown value " + Quoted(text) + " for state " + Quoted(state));
        }
        return *value;
    }

    std::vector<Token> m_tokens;
    const std::map<std::string, std::string>& m_macros;
    size_t m_at = 0;
    EffectDesc m_desc;
};

// 1-based line and column of a character of `text`.
std::pair<int, int> Position(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, static_cast<int>(offset - lineStart) + 1};
}

} // namespace

ParsedEffect ParseEffect(std::string_view text, const std::map<std::string, std::string>& macros)
{
    ParsedEffect parsed;
    // Only ParseError becomes an error line; other exceptions, such as a failed allocation, pass
    // to the caller. After a fault the description is empty, so nothing parsed before it is
    // returned.
    try {
        parsed.desc = Parser(text, macros).Run();
    } catch (const ParseError& error) {
        const auto [line, column] = Position(text, error.offset);
        parsed.errors.push_back(FormatShaderError(line, column, error.text));
        parsed.desc = {};
    }
    return parsed;
}

} // namespace Platform::Effect
