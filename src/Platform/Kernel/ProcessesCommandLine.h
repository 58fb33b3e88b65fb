// Command lines split the way Windows programs split them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Arguments after the program name: blanks (space, tab) separate outside double
// quotes; 2n backslashes before a quote give n backslashes and the quote toggles
// quoting, 2n+1 give n backslashes and a literal quote; other backslashes are
// literal; "" inside quotes is a literal quote.
std::vector<std::string> SplitArguments(std::string_view arguments);

// The program name ends at the closing quote when the line starts with one, else at
// the first blank; no backslash rules apply to it. Then SplitArguments of the rest.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// How CreateProcess may read the program of a line without an application name:
// a quoted name is the only candidate; otherwise every blank-separated prefix, the
// shortest first. Each candidate comes with the rest of the line after it.
struct ProgramCandidate {
    std::string program;
    std::string arguments;
};
std::vector<ProgramCandidate> ProgramCandidates(std::string_view commandLine);

// An argument quoted so that SplitArguments gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

} // namespace Platform
