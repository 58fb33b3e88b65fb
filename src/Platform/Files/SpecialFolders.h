// The user's special folders, as the shell names them by CSIDL number.
//
// Only the pictures folder is known: the user's XDG pictures folder, that is the
// environment variable XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// "user-dirs.dirs" in the configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// else ~/Pictures.
#pragma once

#include "Platform/Types.h"

#include <filesystem>

inline constexpr int CSIDL_MYPICTURES = 0x0027;

// Copies the folder's path ("\" separators, no trailing one) into pszPath, which
// holds MAX_PATH characters. FALSE for an unknown folder, a path that does not fit,
// or a folder that does not exist (fCreate TRUE creates it first).
BOOL SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR pszPath, int csidl, BOOL fCreate);

inline BOOL SHGetSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create)
{
    return SHGetSpecialFolderPathA(owner, path, csidl, create);
}

namespace Platform {

// The native path of the user's pictures folder, whether it exists or not.
std::filesystem::path PicturesFolder();

} // namespace Platform
