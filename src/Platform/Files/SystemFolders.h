// The Windows folder and the system folder.
//
// Both are Windows paths on drive C: ("C:\Windows", "C:\Windows\System32"), which
// NativePath places under the drive root (GLIMM_DRIVE_ROOT). The programs are found
// there under their Windows names once SystemFolders::InstallProgram has linked
// them in (the settings program is started from the system folder).
#pragma once

#include "Platform/Types.h"

#include <filesystem>
#include <string>
#include <string_view>

// The length copied (without the terminating zero), or the size needed (with it)
// when uSize is too small.
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);

// The names without the A suffix, as code built for ANSI writes them.
inline UINT GetWindowsDirectory(LPSTR buffer, UINT size)
{
    return GetWindowsDirectoryA(buffer, size);
}
inline UINT GetSystemDirectory(LPSTR buffer, UINT size)
{
    return GetSystemDirectoryA(buffer, size);
}

namespace Platform::SystemFolders {

std::string WindowsDirectory();
std::string SystemDirectory();

// Makes `program` (a built executable) available in the system folder under
// `windowsName`, as a symbolic link. False when that fails.
bool InstallProgram(const std::filesystem::path& program, std::string_view windowsName);

} // namespace Platform::SystemFolders
