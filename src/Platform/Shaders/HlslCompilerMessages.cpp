// glslang's messages in the "(line,col): error: text" form the effect loader reads.
#include "Platform/Shaders/HlslCompilerDetail.h"

#include "Platform/Shaders/ShaderAssembler.h"

#include <cctype>
#include <map>
#include <optional>

namespace Platform::Hlsl {
namespace {

// An empty text gives one empty line, and a text ending in a line break gives an empty last line,
// because the loop also runs when start equals the size. Line n of the text is therefore found at
// index n - 1, which RewriteMessages relies on. A '\r' before the break is dropped.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The 1-based column of `token` in `line`, as a whole word when it is one; 0 when absent.
int FindToken(const std::string& line, const std::string& token)
{
    if (token.empty())
        return 0;
    const bool word = IsWordChar(token.front()) && IsWordChar(token.back());
    // Restarts one character further on when a hit lies inside a longer word. Looking for `a` in
    // `float a;` first hits the letter in `float`, skips it, and returns 7.
    for (size_t pos = line.find(token); pos != std::string::npos; pos = line.find(token, pos + 1)) {
        const bool before = pos > 0 && IsWordChar(line[pos - 1]);
        const bool after = pos + token.size() < line.size() && IsWordChar(line[pos + token.size()]);
        if (!word || (!before && !after))
            return static_cast<int>(pos) + 1;
    }
    return 0;
}

std::string Trim(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t lead = 0;
    while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead])))
        ++lead;
    return text.substr(lead);
}

struct Message {
    int line;
    std::string token;
    std::string text;
};

// Leading decimal digits of `text` from `pos`; advances `pos` past them.
std::optional<int> ReadNumber(const std::string& text, size_t& pos)
{
    const size_t start = pos;
    int value = 0;
    // Stops after nine digits so that the value fits in an int. A tenth digit stays at `pos`,
    // where the callers expect punctuation, so they refuse the line instead of using a cut number.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < 9)
        value = value * 10 + (text[pos++] - '0');
    if (pos == start)
        return std::nullopt;
    return value;
}

// "ERROR: <source>:<line>: <text>"
std::optional<Message> ParseLocated(const std::string& line)
{
    const std::string prefix = "ERROR: ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    size_t pos = line.find(':', prefix.size());
    if (pos == std::string::npos)
        return std::nullopt;
    ++pos;
    const std::optional<int> number = ReadNumber(line, pos);
    if (!number || line.compare(pos, 2, ": ") != 0)
        return std::nullopt;
    Message message{*number, "", Trim(line.substr(pos + 2))};
    // "'token' : text"
    if (!message.text.empty() && message.text[0] == '\'') {
        const size_t close = message.text.find('\'', 1);
        if (close != std::string::npos)
            message.token = message.text.substr(1, close - 1);
    }
    return message;
}

struct ParseFailure {
    int line;
    int column;
    std::string text;
};

// "<source>(<line>): error at column <column>, <text>"
std::optional<ParseFailure> ParseFailureLine(const std::string& line)
{
    const std::string marker = "): error at column ";
    const size_t markerPos = line.find(marker);
    // Searches backwards from the marker, so a source name that itself holds parentheses still
    // leads to the one before the line number.
    const size_t open = markerPos == std::string::npos ? std::string::npos : line.rfind('(', markerPos);
    if (open == std::string::npos)
        return std::nullopt;
    size_t pos = open + 1;
    const std::optional<int> number = ReadNumber(line, pos);
    size_t columnPos = markerPos + marker.size();
    const std::optional<int> column = ReadNumber(line, columnPos);
    // `pos` must have reached the marker, which means nothing but digits stood between the '(' and
    // the marker.
    if (!number || pos != markerPos || !column || line.compare(columnPos, 2, ", ") != 0)
        return std::nullopt;
    return ParseFailure{*number, *column, Trim(line.substr(columnPos + 2))};
}

bool IsSummary(const std::string& line)
{
    for (const char* text : {"compilation errors", "compilation terminated", "No code generated"})
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

std::vector<std::string> RewriteMessages(std::string_view infoLog, std::string_view source)
{
    const std::vector<std::string> sourceLines = SplitLines(source);
    std::vector<Message> messages;
    std::map<int, int> failureColumns; // line -> column glslang names
    std::vector<std::string> failureTexts;
    for (const std::string& rawLine : SplitLines(infoLog)) {
        const std::string line = Trim(rawLine);
        if (const auto failure = ParseFailureLine(line)) {
            // A later failure on the same line replaces the column of an earlier one.
            failureColumns[failure->line] = failure->column;
            failureTexts.push_back(FormatShaderError(failure->line, failure->column, failure->text));
        } else if (auto message = ParseLocated(line)) {
            messages.push_back(std::move(*message));
        } else if (line.compare(0, 7, "ERROR: ") == 0 && !IsSummary(line)) {
            messages.push_back({1, "", Trim(line.substr(7))});
        }
    }

    std::vector<std::string> errors;
    for (const Message& message : messages) {
        int column = 0;
        if (message.line >= 1 && static_cast<size_t>(message.line) <= sourceLines.size())
            column = FindToken(sourceLines[message.line - 1], message.token);
        if (column == 0 && failureColumns.count(message.line) != 0)
            column = failureColumns[message.line];
        errors.push_back(FormatShaderError(message.line, column > 0 ? column : 1, message.text));
    }
    // Parse failures serve mainly as a source of columns. Their own texts are returned just when
    // no other error was collected, so a failed parse still reports something.
    if (errors.empty())
        errors = failureTexts;
    return errors;
}

} // namespace Platform::Hlsl
