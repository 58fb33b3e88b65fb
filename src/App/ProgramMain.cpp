// The renderer program's entry: the command line as Windows gives it, then WinMain.
#include "App/RendererEntry.h"

#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"

#include <cstring>

int main()
{
    // WinMain receives the line without the program's own name.
    LPSTR line = GetCommandLineA();
    const char* arguments = line;
    if (*arguments == '"') {
        arguments = std::strchr(arguments + 1, '"');
        arguments = arguments != nullptr ? arguments + 1 : line + std::strlen(line);
    } else {
        while (*arguments != '\0' && *arguments != ' ' && *arguments != '\t')
            ++arguments;
    }
    while (*arguments == ' ' || *arguments == '\t')
        ++arguments;
    return WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(arguments), SW_SHOWNORMAL);
}
