/*
 * Prepares source text for the assembler in one pass over its lines. StripComments first cuts the
 * text into lines with comments blanked out; then PreprocessSource goes through them in order,
 * sending "#" lines to ReadDirective and the rest through Expand. Both work on one macro table, so
 * a definition affects only the lines after it. Errors are collected beside the result, and a
 * faulty line is left out while the others continue.
 */
#include "Platform/Shaders/ShaderAssemblerSource.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Platform::Assembler {
namespace {

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits the text into lines and blanks out every comment, keeping columns in place.
std::vector<std::string> StripComments(std::string_view source)
{
    // One line exists from the start, so lines.back() is valid before the first newline and the
    // index plus one is the line number.
    std::vector<std::string> lines(1);
    bool inBlockComment = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // Tested before the comment state, so newlines inside a block comment still start a line
        // and later numbers stay right.
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        // Dropped so that lines ending in "\r\n" do not carry a stray character.
        if (c == '\r')
            continue;
        std::string& line = lines.back();
        if (inBlockComment) {
            if (c == '*' && i + 1 < source.size() && source[i + 1] == '/') {
                inBlockComment = false;
                line += "  ";
                ++i;
            } else {
                line += ' ';
            }
            continue;
        }
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            inBlockComment = true;
            line += "  ";
            ++i;
            continue;
        }
        const bool lineComment = c == ';' || (c == '/' && i + 1 < source.size() && source[i + 1] == '/');
        if (lineComment) {
            // Stops just before the newline, which the main loop must still see to start the next
            // line.
            while (i + 1 < source.size() && source[i + 1] != '\n')
                ++i;
            continue;
        }
        // Tabs become spaces here because the later steps test for ' ' alone.
        line += c == '\t' ? ' ' : c;
    }
    return lines;
}

using MacroTable = std::map<std::string, std::string>;

// The most characters one line may grow to by macro expansion.
constexpr size_t kMaxExpandedLine = 64 * 1024;

// Replaces macro names by their text, expanding names inside that text too, except
// the macros being expanded already: as in C, a macro never expands inside its own
// expansion, so "#define y y y" gives "y y". False when the line grows too long.
bool Expand(std::string_view text, const MacroTable& macros, std::vector<std::string_view>& active,
            std::string& out)
{
    for (size_t i = 0; i < text.size();) {
        // A letter that follows a digit does not start a name: in "2x" the x is copied and not
        // looked up. Names are taken whole, so a macro "bias" leaves "r0_bias" alone, but one
        // called "x" does replace the x in "r0.x".
        if (!IsIdentifierStart(text[i]) || (i > 0 && IsIdentifierChar(text[i - 1]))) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsIdentifierChar(text[end]))
            ++end;
        const std::string_view name = text.substr(i, end - i);
        const auto found = macros.find(std::string(name));
        const bool expanding = std::find(active.begin(), active.end(), name) != active.end();
        if (found == macros.end() || expanding) {
            out += name;
        } else {
            // The view points at the key inside the map, which stays valid because the table does
            // not change during expansion.
            active.push_back(found->first);
            const bool fits = Expand(found->second, macros, active, out);
            // Popped before the result is checked, so the list is balanced on failure too.
            active.pop_back();
            if (!fits)
                return false;
        }
        // Checked after each name and at each depth, which stops macros that double: twenty levels
        // of "b b" would give 1048576 copies.
        if (out.size() > kMaxExpandedLine)
            return false;
        i = end;
    }
    return true;
}

bool IsBlank(const std::string& text)
{
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "#define NAME text" and "#undef NAME"; other directives are refused.
void ReadDirective(const std::string& text, size_t hash, int lineNumber, MacroTable& macros,
                   std::vector<std::string>& errors)
{
    size_t pos = hash + 1;
    auto skipBlanks = [&] {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    };
    auto readWord = [&] {
        const size_t start = pos;
        while (pos < text.size() && IsIdentifierChar(text[pos]))
            ++pos;
        return text.substr(start, pos - start);
    };
    skipBlanks();
    const std::string directive = readWord();
    skipBlanks();
    // Remembered before the name is read, so the error points to where it should begin.
    const int nameColumn = static_cast<int>(pos) + 1;
    const std::string name = readWord();
    if (directive == "define" || directive == "undef") {
        // A name like "4x" is refused because Expand would not look it up.
        if (name.empty() || !IsIdentifierStart(name[0])) {
            errors.push_back(FormatShaderError(lineNumber, nameColumn, "macro name expected"));
            return;
        }
        if (directive == "undef") {
            // Removing a name that is not defined does nothing.
            macros.erase(name);
            return;
        }
        skipBlanks();
        std::string body = text.substr(pos);
        while (!body.empty() && body.back() == ' ')
            body.pop_back();
        // A repeated definition replaces the earlier one. The body is stored unexpanded, so names
        // in it are resolved where the macro is used; an empty body makes the name vanish.
        macros[name] = body;
        return;
    }
    errors.push_back(FormatShaderError(lineNumber, static_cast<int>(hash) + 1,
                                       "unsupported preprocessor directive '#" + directive + "'"));
}

} // namespace

PreprocessedSource PreprocessSource(std::string_view source, const std::vector<ShaderMacro>& macros)
{
    PreprocessedSource result;
    MacroTable table;
    // The caller's macros go in first, so directives in the text can redefine or remove them.
    // Among equal names the last one wins.
    for (const ShaderMacro& macro : macros)
        if (!macro.name.empty())
            table[macro.name] = macro.definition;

    const std::vector<std::string> lines = StripComments(source);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        const std::string& text = lines[index];
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        if (text[first] == '#') {
            ReadDirective(text, first, number, table, result.errors);
            continue;
        }
        std::string substituted;
        std::vector<std::string_view> active;
        // On failure the partial text is discarded and the line is skipped.
        if (!Expand(text, table, active, substituted)) {
            result.errors.push_back(
                FormatShaderError(number, static_cast<int>(first) + 1, "macro expansion too long"));
            continue;
        }
        // Checked again because a line made only of macros with empty bodies is blank after
        // expansion.
        if (!IsBlank(substituted))
            result.lines.push_back({number, std::move(substituted)});
    }
    return result;
}

} // namespace Platform::Assembler
