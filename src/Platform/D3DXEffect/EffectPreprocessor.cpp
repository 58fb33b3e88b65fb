/*
 * Evaluates the preprocessor lines of effect text and blanks out what they exclude, without
 * expanding macros in the rest. Run goes through the source line by line and passes directives to
 * Directive, which updates the macro table or the stack of open conditional blocks; the top of
 * that stack decides whether ordinary lines are kept. Removed characters are overwritten with
 * spaces in a copy of the source, so offsets, lines and columns in the result still match the
 * source. Errors are collected and the run goes on, so one call can report several.
 */
#include "Platform/D3DXEffect/EffectPreprocessor.h"

#include "Platform/D3DXEffect/ConditionExpression.h"

#include <cctype>
#include <optional>

namespace Platform::Effect {
namespace {

// Conditional blocks may nest this deep.
constexpr size_t kMaxConditionalDepth = 64;

bool IsIdentifierStart(char c)
{
    // The cast matters: the character functions are undefined for negative values, which a plain
    // char can hold for bytes above 127.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One entry for each open #if block. At most one of its branches is kept: once taken is set, later
// #elif and #else branches stay inactive. The line and column are there to report a block that is
// never closed.
struct Conditional {
    bool active; // this branch is being kept
    bool taken;  // some branch of this block was kept
    bool parentActive;
    bool sawElse;
    int line; // of the #if
    size_t column;
};

// One line of the text, with the comment state carried from the line before.
struct Line {
    std::string_view text;
    size_t offset;
};

// Line ends are left out of the pieces, though a '\r' before '\n' stays. Text that ends in a
// newline yields one more, empty line, and empty text yields one empty line.
std::vector<Line> SplitLines(std::string_view source)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        lines.push_back({source.substr(start, end - start), start});
        start = end + 1;
    }
    return lines;
}

// Whether a block comment is still open at the end of `line`.
bool CommentOpenAfter(std::string_view line, bool open)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (open) {
            if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                open = false;
                ++i;
            }
        } else if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            return false;
        } else if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            open = true;
            ++i;
        } else if (line[i] == '"') {
            // Comment marks inside a string don't count, so the scan jumps to the closing quote,
            // or to the end of the line if there is none.
            const size_t close = line.find('"', i + 1);
            i = close == std::string_view::npos ? line.size() : close;
        }
    }
    return open;
}

class Preprocessor {
public:
    Preprocessor(std::string_view source, const std::vector<ShaderMacro>& macros) : m_source(source)
    {
        // The caller's macros enter the table before the first line is read, so conditions can
        // test them. Of two with the same name the later one wins.
        for (const ShaderMacro& macro : macros)
            if (!macro.name.empty())
                m_result.macros[macro.name] = macro.definition;
        m_result.text.assign(source);
    }

    PreprocessedEffect Run()
    {
        const std::vector<Line> lines = SplitLines(m_source);
        bool commentOpen = false;
        bool continued = false; // the line before ended in a backslash
        bool keepContinuation = false;
        for (size_t index = 0; index < lines.size(); ++index) {
            const Line& line = lines[index];
            const int number = static_cast<int>(index) + 1;
            // A '\r' may follow the backslash in text with Windows line ends.
            const bool endsInBackslash =
                !line.text.empty() &&
                (line.text.back() == '\\' || (line.text.size() > 1 && line.text.back() == '\r' &&
                                              line.text[line.text.size() - 2] == '\\'));
            // The continuation of a directive shares its fate, kept or blanked, and isn't examined
            // as a line of its own, even if it starts with '#'.
            if (continued) {
                if (!keepContinuation)
                    BlankLine(line);
                continued = endsInBackslash;
                continue;
            }
            const size_t first = line.text.find_first_not_of(" \t\r");
            // Inside an open block comment a '#' is ordinary text, not a directive.
            if (!commentOpen && first != std::string_view::npos && line.text[first] == '#') {
                keepContinuation = Directive(line, first, number);
                if (!keepContinuation)
                    BlankLine(line);
                continued = endsInBackslash;
                continue;
            }
            if (!Active())
                BlankLine(line);
            else
                commentOpen = CommentOpenAfter(line.text, commentOpen);
        }
        if (!m_stack.empty()) // the innermost open block is named
            Error(m_stack.back().line, m_stack.back().column, "#endif expected for this #if");
        return std::move(m_result);
    }

private:
    bool Active() const { return m_stack.empty() || m_stack.back().active; }

    void BlankLine(const Line& line)
    {
        // Keeps '\r', and '\n' is never part of a line, so the text keeps its length and its line
        // ends.
        for (size_t i = 0; i < line.text.size(); ++i)
            if (line.text[i] != '\r')
                m_result.text[line.offset + i] = ' ';
    }

    // Takes a 1-based line but a 0-based column, and adds the 1 here.
    void Error(int line, size_t column, const std::string& text)
    {
        m_result.errors.push_back(FormatShaderError(line, static_cast<int>(column) + 1, text));
    }

    // Handles one directive; true when its line stays in the text.
    bool Directive(const Line& line, size_t hash, int number)
    {
        size_t at = hash + 1;
        while (at < line.text.size() && (line.text[at] == ' ' || line.text[at] == '\t'))
            ++at;
        const size_t nameStart = at;
        while (at < line.text.size() && IsIdentifierChar(line.text[at]))
            ++at;
        const std::string_view name = line.text.substr(nameStart, at - nameStart);
        std::string_view rest = line.text.substr(at);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
            rest.remove_suffix(1);
        // Conditionals are handled before the Active test because blocks inside a dropped branch
        // must still be counted; otherwise an inner #endif would close the outer block.
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            Open(name, rest, number, hash);
            return false;
        }
        if (name == "elif" || name == "else" || name == "endif") {
            Continue(name, rest, number, hash);
            return false;
        }
        if (!Active())
            return false;
        if (name == "define" || name == "undef") {
            // The line is kept as well as recorded: the table serves the conditions here and the
            // caller, while the text still carries the definition for whatever reads it next.
            Define(name == "define", rest, number, at);
            return true;
        }
        if (name == "include")
            Error(number, hash, "#include needs an include handler");
        else if (name == "error")
            Error(number, hash, "#error" + std::string(rest));
        else if (name == "pragma" || name == "line" || name.empty())
            return true;
        else
            Error(number, hash, "unknown preprocessor directive '#" + std::string(name) + "'");
        return false;
    }

    static std::string FirstWord(std::string_view text)
    {
        size_t at = 0;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        const size_t start = at;
        while (at < text.size() && IsIdentifierChar(text[at]))
            ++at;
        return std::string(text.substr(start, at - start));
    }

    bool Condition(std::string_view kind, std::string_view rest, int number, size_t column)
    {
        if (kind == "ifdef" || kind == "ifndef") {
            const std::string macro = FirstWord(rest);
            if (macro.empty())
                Error(number, column, "macro name expected after #" + std::string(kind));
            // The comparison flips the answer for #ifndef: with an undefined macro, false == false
            // gives true.
            return (m_result.macros.count(macro) != 0) == (kind == "ifdef");
        }
        std::string error;
        const auto value = EvaluateCondition(rest, m_result.macros, error);
        if (!value)
            Error(number, column, error);
        // A condition that can't be evaluated is reported and counts as false.
        return value.value_or(0) != 0;
    }

    void Open(std::string_view kind, std::string_view rest, int number, size_t column)
    {
        if (m_stack.size() >= kMaxConditionalDepth) {
            Error(number, column, "conditional blocks nested too deeply");
            // An inert entry is pushed even beyond the limit, so the matching #endif has something
            // to pop. With taken set and parentActive clear, no #elif or #else can switch it on.
            m_stack.push_back({false, true, false, false, number, column});
            return;
        }
        const bool parent = Active();
        // The condition is evaluated only where the surrounding text is kept, so a bad expression
        // in a dropped branch gives no error.
        const bool holds = parent && Condition(kind, rest, number, column);
        m_stack.push_back({holds, holds, parent, false, number, column});
    }

    void Continue(std::string_view kind, std::string_view rest, int number, size_t column)
    {
        if (m_stack.empty()) {
            Error(number, column, "#" + std::string(kind) + " without #if");
            return;
        }
        Conditional& block = m_stack.back();
        if (kind == "endif") {
            // This ends the life of the entry that block refers to, so nothing may use block after
            // it.
            m_stack.pop_back();
            return;
        }
        if (block.sawElse) {
            Error(number, column, "#" + std::string(kind) + " after #else");
            // The block stays inactive from here until its #endif.
            block.active = false;
            return;
        }
        // For #if 0, #elif 1, #else: the #elif holds and sets taken, so the #else is dropped. The
        // order of the tests also means that an #elif after a kept branch isn't evaluated and
        // can't report an error.
        const bool holds =
            block.parentActive && !block.taken && (kind == "else" || Condition("if", rest, number, column));
        block.sawElse = kind == "else";
        block.active = holds;
        block.taken = block.taken || holds;
    }

    void Define(bool define, std::string_view rest, int number, size_t column)
    {
        const std::string macro = FirstWord(rest);
        // FirstWord accepts a leading digit, so the first character is checked separately:
        // "#define 1X" is an error.
        if (macro.empty() || !IsIdentifierStart(macro[0])) {
            Error(number, column, "macro name expected");
            return;
        }
        if (!define) {
            m_result.macros.erase(macro);
            return;
        }
        // The body is what follows the name, without leading blanks; Directive has already cut the
        // trailing ones. From " N  4" the name is found at 1 and the body becomes "4". A name
        // alone gets an empty definition, and defining it again replaces the old text.
        std::string_view body = rest.substr(rest.find(macro) + macro.size());
        while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front())))
            body.remove_prefix(1);
        m_result.macros[macro] = std::string(body);
    }

    std::string_view m_source;
    PreprocessedEffect m_result;
    std::vector<Conditional> m_stack;
};

} // namespace

// The source must stay valid during the call; the result holds its own copy of the text.
PreprocessedEffect PreprocessEffect(std::string_view source, const std::vector<ShaderMacro>& macros)
{
    return Preprocessor(source, macros).Run();
}

} // namespace Platform::Effect
