/*
 * Splits command lines into arguments and quotes single arguments for the way back.
 * SplitCommandLine takes the first reading from ProgramCandidates, which separates the program
 * name from the rest of the line, and passes that rest to SplitArguments. QuoteArgument is the
 * inverse of SplitArguments for one argument, so the backslash rules of the two must change
 * together.
 */
#include "Platform/Kernel/ProcessesCommandLine.h"

namespace Platform {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

size_t SkipBlanks(std::string_view text, size_t position)
{
    while (position < text.size() && IsBlank(text[position]))
        ++position;
    return position;
}

} // namespace

std::vector<std::string> SplitArguments(std::string_view arguments)
{
    std::vector<std::string> result;
    size_t i = SkipBlanks(arguments, 0);
    while (i < arguments.size()) {
        std::string argument;
        bool quoted = false;
        // An unclosed quote runs to the end of the text. A pair of quotes with nothing between
        // them still yields an empty argument.
        for (; i < arguments.size() && (quoted || !IsBlank(arguments[i])); ++i) {
            const char c = arguments[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < arguments.size() && arguments[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < arguments.size() && arguments[i] == '"') {
                    // With three backslashes before the quote, one backslash and a literal quote
                    // are added; with two, one backslash is added and the quote toggles quoting.
                    argument.append(count / 2, '\\');
                    if (count % 2 == 1)
                        argument += '"';
                    else
                        quoted = !quoted;
                } else {
                    argument.append(count, '\\');
                    // i already stands behind the run, so the step back lets the loop's ++i land
                    // on that character instead of skipping it.
                    --i;
                }
            } else if (c == '"') {
                if (quoted && i + 1 < arguments.size() && arguments[i + 1] == '"') {
                    argument += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else {
                argument += c;
            }
        }
        result.push_back(std::move(argument));
        i = SkipBlanks(arguments, i);
    }
    return result;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    const std::vector<ProgramCandidate> candidates = ProgramCandidates(commandLine);
    if (candidates.empty())
        return {};
    std::vector<std::string> result{candidates.front().program};
    for (std::string& argument : SplitArguments(candidates.front().arguments))
        result.push_back(std::move(argument));
    return result;
}

std::vector<ProgramCandidate> ProgramCandidates(std::string_view commandLine)
{
    const size_t start = SkipBlanks(commandLine, 0);
    std::vector<ProgramCandidate> candidates;
    if (start >= commandLine.size())
        return candidates;
    if (commandLine[start] == '"') {
        const size_t close = commandLine.find('"', start + 1);
        // Without a closing quote the program takes all that remains and the arguments are empty.
        const size_t end = close == std::string_view::npos ? commandLine.size() : close;
        const size_t rest = close == std::string_view::npos ? commandLine.size() : close + 1;
        candidates.push_back({std::string(commandLine.substr(start + 1, end - start - 1)),
                              std::string(commandLine.substr(rest))});
        return candidates;
    }
    for (size_t i = start; i <= commandLine.size(); ++i) {
        if (i == commandLine.size() || IsBlank(commandLine[i])) {
            // Only the first blank of a run ends a prefix, so "a b" gives the candidates "a" and
            // "a b" however many blanks lie between.
            if (i > start && !IsBlank(commandLine[i - 1]))
                candidates.push_back(
                    {std::string(commandLine.substr(start, i - start)), std::string(commandLine.substr(i))});
        }
    }
    return candidates;
}

std::string QuoteArgument(std::string_view argument)
{
    // An empty argument needs the quotes, or it would vanish between the blanks.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three, which SplitArguments reads as one backslash
        // and a literal quote.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled to keep it from turning
    // literal.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

} // namespace Platform
