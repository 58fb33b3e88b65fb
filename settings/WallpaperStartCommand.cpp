/*
 * Builds the wallpaper command from the installation folder in the registry and reads the current
 * user's Run value, so that callers can compare the two.
 */
#include "settings/WallpaperStartCommand.h"

#include "settings/ProductFiles.h"

#include "Engine/Utils/System/ProcessData.h"
#include "Engine/Utils/System/RegistryValues.h"

std::string BuildWallpaperStartCommand()
{
    std::string folder = ReadMachineText(kProductKey, "AppPath", true);
    if (folder.empty())
        folder = ReadMachineText(UninstallKey(kUninstallSuffix), "InstallLocation", true);
    // Without this exit the command would be a quoted path with no folder before the backslash.
    if (folder.empty())
        return std::string();
    // The folder as recorded: a trailing backslash stays.
    return "\"" + folder + "\\" + kRendererFileName + "\" /w";
}

std::string ReadWallpaperRunValue()
{
    std::string value;
    if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, g_szRunKeyName, g_szRunValueName, value, true)))
        return std::string();
    return value;
}
