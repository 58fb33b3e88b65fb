// The screensaver entry program's entry: the command line as Windows gives it, then
// WinMain.
#include "settings/ScreensaverEntry.h"

#include "Engine/Utils/Localization/LocalizationStartup.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"

#include <cstring>

// In the program, not the library: a library's unreferenced static object would be
// dropped by the linker.
static const CLocalizationStartup s_Localization(CLocalization::kSettingsResourceId);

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
