// Windows paths on a Linux file system.
//
// The system names files the Windows way: "\" separators, any letter case, drive
// letters. NativePath turns such a name into the path of an existing file where
// one matches, so every file function of the layer goes through it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

// "\" and "/" both separate; "C:\x" (or "c:/x", or "C:x") lies under the folder of
// drive "c" inside DriveRoot(). "." and ".." are applied to the text, as Windows
// does, before anything is looked up; ".." never climbs above a drive or "/".
// A path that does not exist with its exact case is resolved case-insensitively
// component by component: an exact match wins, otherwise the first of the matching
// entries in byte order. Components from the first one without any match keep
// their given spelling, so the path can be created. Relative paths stay relative.
// Trailing separators are dropped; an empty text gives an empty path.
std::filesystem::path NativePath(std::string_view windowsPath);

// A native path as the layer hands it back to the system: with "\" separators;
// an absolute path inside a drive folder comes back as "C:\...".
std::string WindowsPath(const std::filesystem::path& nativePath);

// The folder holding one sub-folder per drive letter ("c", "d", ...): the
// environment variable GLIMM_DRIVE_ROOT, else "GlimmWyldra/drives" in the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path DriveRoot();

} // namespace Platform
