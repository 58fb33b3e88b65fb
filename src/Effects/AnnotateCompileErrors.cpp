// Compiler messages with the source line they name and a caret under the column.
#include "Engine/Effects/EffectLoader.h"

#include <charconv>
#include <regex>

namespace {

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find_first_of(separators, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

bool ToNumber(const std::string& digits, size_t& value)
{
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

std::string AnnotateCompileErrors(const std::string& compiledText, const std::string& errorText)
{
    static const std::regex kPosition(R"(.*\((\d+),(\d+)\):.*)", std::regex::ECMAScript);
    const std::vector<std::string> sourceLines = Split(compiledText, "\n");
    std::string result;
    for (const std::string& errorLine : Split(errorText, "\n\r")) {
        std::smatch match;
        if (!std::regex_match(errorLine, match, kPosition))
            continue;
        result += errorLine + "\n";
        size_t line = 0;
        size_t column = 0;
        if (!ToNumber(match[1].str(), line) || !ToNumber(match[2].str(), column) || line == 0 ||
            line > sourceLines.size())
            continue; // a position outside the text: the compiler's line alone
        std::string source = sourceLines[line - 1];
        while (!source.empty() && source.back() == '\r')
            source.pop_back();
        if (column > source.size() + 1)
            continue;
        result += source + "\n" + std::string(column, ' ') + "^\n";
    }
    return result;
}
