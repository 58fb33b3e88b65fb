// Where the product's files are, and the user's language choice: the entry program
// lives in the system folder, the renderer and its files in the installation folder.
#pragma once

#include <string>

inline constexpr const char* kProductName = "Glimm Wyldra 3D Screensaver";
// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kProductKey = "Software\\Tarnwick\\Glimm Wyldra 3D Screensaver";
// The renderer program, as Run starts it.
inline constexpr const char* kRendererFileName = "Glimm Wyldra 3D Screensaver.exe";

// The installer's record of the product: "...\Uninstall\<product name><suffix>".
std::string UninstallKey(const char* suffix);
inline constexpr const char* kUninstallSuffix = "_is1";
inline constexpr const char* kBundleUninstallSuffix = " and Animated Wallpaper_is1";

// A REG_SZ value under HKEY_LOCAL_MACHINE; "" when it is absent, of another type or
// unreadable.
std::string ReadMachineText(const std::string& key, const char* value, bool use64BitView);

// The first existing file of that bare name in the program's folder, the recorded
// installation folders, Program Files and the current folder; "" when none has it.
std::string FindProductFile(const std::string& fileName);

// The path up to and including its last backslash; "" when it has none.
std::string GetDirectoryPart(const std::string& path);

// "de", "fr", "ru" or "en".
std::string ReadLanguageSetting();
