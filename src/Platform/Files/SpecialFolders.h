// The user's special folders, as the shell names them by CSIDL number.
//
// The pictures folder is the user's XDG pictures folder, that is the environment
// variable XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of "user-dirs.dirs" in
// the configuration folder ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures.
// The Program Files folder is the one Windows gives the layer's 32-bit process:
// "C:\Program Files (x86)" on a 64-bit host (IsWow64Process), else "C:\Program Files";
// it is answered whether it exists or not and never created.
#pragma once

#include "Platform/Types.h"

#include <filesystem>

inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;

// Copies the folder's path ("\" separators, no trailing one) into pszPath, which
// holds MAX_PATH characters. FALSE for an unknown folder, a path that does not fit,
// or a pictures folder that does not exist (fCreate TRUE creates it first).
BOOL SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR pszPath, int csidl, BOOL fCreate);

inline BOOL SHGetSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create)
{
    return SHGetSpecialFolderPathA(owner, path, csidl, create);
}

namespace Platform {

// The native path of the user's pictures folder, whether it exists or not.
std::filesystem::path PicturesFolder();

} // namespace Platform
