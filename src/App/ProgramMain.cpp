// The renderer program's entry: the command line as Windows gives it, then WinMain.
#include "App/RendererEntry.h"

#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"

#include <cstring>

// For the sanitizer builds. llvmpipe frees a texture the program has deleted only once
// its rasterizer threads have finished the last frame that drew it; when the program
// ends right after such a frame (testing mode's last shot), that release is still
// pending and LeakSanitizer reports the texture's storage and record inside the driver.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n";
}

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
