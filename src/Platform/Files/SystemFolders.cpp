/*
 * Gives the fixed Windows and system folder paths, as strings and through the Win32 buffer calls,
 * and links programs into the native counterpart of the system folder.
 */
#include "Platform/Files/SystemFolders.h"

#include "Platform/Files/Paths.h"

#include <cstring>

namespace {

UINT CopyFolder(const std::string& folder, LPSTR buffer, UINT size)
{
    // For the 10 characters of "C:\Windows", a size of 10 returns 11 and copies nothing; a size of
    // 11 copies and returns 10.
    if (buffer == nullptr || size <= folder.size())
        return static_cast<UINT>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<UINT>(folder.size());
}

} // namespace

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return CopyFolder(Platform::SystemFolders::WindowsDirectory(), lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return CopyFolder(Platform::SystemFolders::SystemDirectory(), lpBuffer, uSize);
}

namespace Platform::SystemFolders {

std::string WindowsDirectory()
{
    return "C:\\Windows";
}

std::string SystemDirectory()
{
    return "C:\\Windows\\System32";
}

bool InstallProgram(const std::filesystem::path& program, std::string_view windowsName)
{
    std::error_code error;
    const std::filesystem::path folder = NativePath(SystemDirectory());
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path link = folder / std::string(windowsName);
    // create_symlink fails on an existing name, so an earlier link goes first.
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(std::filesystem::absolute(program, error), link, error);
    // Each call overwrites error, so this reports the outcome of create_symlink.
    return !error;
}

} // namespace Platform::SystemFolders
