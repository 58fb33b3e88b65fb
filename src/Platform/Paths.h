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

// "\" and "/" both separate; "C:\x" lies under the drive root folder (environment
// variable GLIMM_DRIVE_ROOT); a path that does not exist with its exact case is
// resolved case-insensitively component by component. A path with no match keeps
// its components as given, so it can be created.
std::filesystem::path NativePath(std::string_view windowsPath);

// A native path as the layer hands it back to the system: with "\" separators.
std::string WindowsPath(const std::filesystem::path& nativePath);

} // namespace Platform
