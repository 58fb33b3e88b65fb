// The screensaver entry program's entry: the command line as Windows gives it, then
// WinMain.
#include "settings/ScreensaverEntry.h"

#include "Engine/Utils/Localization/LocalizationStartup.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"

// In the program, not the library: a library's unreferenced static object would be
// dropped by the linker.
static const CLocalizationStartup s_Localization(CLocalization::kSettingsResourceId);

int main()
{
    return WinMain(GetModuleHandleA(nullptr), nullptr, Platform::CommandLineTail(GetCommandLineA()),
                   SW_SHOWNORMAL);
}
