// Compiler messages with the source line they name and a caret under the column.
#include "EffectLoader.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace {

// Keeps empty parts, so a part's index stays its line number: "a\n\nb" gives "a", "" and "b". The
// text after the last separator is always a part, even when empty.
std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Both numbers stay digit text here; whether they fit a size_t is decided later by ToNumber.
struct Position {
    std::string line;
    std::string column;
};

// Digits from `at` on; `at` moves past them.
std::string Digits(const std::string& text, size_t& at)
{
    const size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(start, at - start);
}

// The last "(line,column):" of the message line, as the pattern .*\((\d+),(\d+)\):.* finds it.
std::optional<Position> FindPosition(const std::string& message)
{
    // Walks back from the last parenthesis, so "fx(2).txt(12,5): error" gives 12 and 5. Index 0
    // ends the loop by hand, because open - 1 would wrap round to npos and restart the search at
    // the end.
    for (size_t open = message.rfind('('); open != std::string::npos;
         open = open == 0 ? std::string::npos : message.rfind('(', open - 1)) {
        size_t at = open + 1;
        Position position;
        position.line = Digits(message, at);
        if (position.line.empty() || at >= message.size() || message[at] != ',')
            continue;
        ++at;
        position.column = Digits(message, at);
        if (!position.column.empty() && message.compare(at, 2, "):") == 0)
            return position;
    }
    return std::nullopt;
}

// False when the number overflows size_t or when anything but digits is left over.
bool ToNumber(const std::string& digits, size_t& value)
{
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

std::string AnnotateCompileErrors(const std::string& compiledText, const std::string& errorText)
{
    const std::vector<std::string> sourceLines = Split(compiledText, "\n");
    std::string result;
    for (const std::string& errorLine : Split(errorText, "\n\r")) {
        // Lines without a position are dropped, and with them the empty parts that splitting
        // "\r\n" at both characters produces.
        const std::optional<Position> position = FindPosition(errorLine);
        if (!position)
            continue;
        result += errorLine + "\n";
        size_t line = 0;
        size_t column = 0;
        // Lines count from 1, so 0 would wrap in the index below, and the upper limit keeps it
        // inside the source.
        if (!ToNumber(position->line, line) || !ToNumber(position->column, column) || line == 0 ||
            line > sourceLines.size())
            continue; // a position outside the text: the compiler's line alone
        std::string source = sourceLines[line - 1];
        // The source is split at "\n" alone, so a Windows line end leaves its "\r" here.
        while (!source.empty() && source.back() == '\r')
            source.pop_back();
        result += source + "\n" + std::string(column, ' ') + "^\n";
    }
    return result;
}
