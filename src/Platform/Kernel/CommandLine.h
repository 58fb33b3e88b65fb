// The command line of the running program, as GetCommandLineA gives it.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

// The exact line CreateProcessA passed (GLIMM_COMMAND_LINE) when this process was
// started through the layer; otherwise the program's own arguments joined the way
// Windows writes them: each quoted when it holds a blank, a tab or a quote. The text
// stays valid until the next call.
LPSTR GetCommandLineA();
inline LPSTR GetCommandLine()
{
    return GetCommandLineA();
}

namespace Platform {

// The line built from arguments as GetCommandLineA builds it without GLIMM_COMMAND_LINE.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// What WinMain receives of a command line: the text after the program's own name (quoted
// or ending at the first blank or tab) and the blanks and tabs that follow it.
LPSTR CommandLineTail(LPSTR line);

} // namespace Platform
