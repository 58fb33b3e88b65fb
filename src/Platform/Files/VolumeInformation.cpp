/*
 * Reports file-system details for a drive letter whose folder lies under the drive root. The name
 * comes from an override set through Platform::Volumes if there is one, otherwise from statfs on
 * the folder, and that name decides the flags. Overrides live in one map shared by all threads,
 * guarded by g_Lock and keyed by lower-case letter.
 */
#include "Platform/Files/VolumeInformation.h"

#include "Platform/Files/Paths.h"
#include "Platform/Win32/LastError.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include <sys/vfs.h>

namespace {

// statfs's f_type of the FAT family (msdos and vfat share it).
constexpr long kMsdosSuperMagic = 0x4d44;

std::mutex g_Lock;
std::map<char, std::string> g_Names;

// The drive letter of "X:\" (or "X:/"), lower case; nothing for any other text.
std::optional<char> RootDrive(LPCSTR root)
{
    if (root == nullptr)
        return 'c';
    const size_t length = std::strlen(root);
    // Exactly three characters are accepted, so "C:" and "C:\Windows" are both refused.
    if (length != 3 || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':' ||
        (root[2] != '\\' && root[2] != '/'))
        return std::nullopt;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(root[0])));
}

std::optional<std::string> NameSetFor(char drive)
{
    const std::lock_guard<std::mutex> guard(g_Lock);
    const auto found = g_Names.find(drive);
    // The name is copied under the lock, so a later Reset cannot invalidate the result.
    return found == g_Names.end() ? std::nullopt : std::optional<std::string>(found->second);
}

bool CopyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    // A null buffer means the caller does not want this text, which counts as success.
    if (buffer == nullptr)
        return true;
    // "NTFS" needs a size of 5, and the empty volume label still needs 1.
    if (text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize)
{
    const std::optional<char> drive = RootDrive(lpRootPathName);
    if (!drive) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    // Drive C is the folder "c" below the drive root.
    const std::filesystem::path folder = Platform::DriveRoot() / std::string(1, *drive);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string fileSystem = "NTFS";
    if (const std::optional<std::string> set = NameSetFor(*drive)) {
        // An override wins without asking the disk. If statfs fails, the name stays "NTFS".
        fileSystem = *set;
    } else if (struct statfs info{}; statfs(folder.c_str(), &info) == 0 && info.f_type == kMsdosSuperMagic) {
        fileSystem = "FAT32";
    }
    // Overrides such as "FAT" or "FAT16" count here too; "exFAT" does not, because the prefix is
    // compared with case.
    const bool fat = fileSystem.starts_with("FAT");
    if (lpVolumeSerialNumber != nullptr)
        *lpVolumeSerialNumber = 0x1F2E3D4Cu + static_cast<DWORD>(*drive - 'a');
    if (lpMaximumComponentLength != nullptr)
        *lpMaximumComponentLength = 255;
    if (lpFileSystemFlags != nullptr)
        *lpFileSystemFlags =
            fat ? FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK
                : FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    // The numeric outputs are already written by now, so they hold values even when a buffer is
    // too small and the call fails.
    if (!CopyOut("", lpVolumeNameBuffer, nVolumeNameSize) ||
        !CopyOut(fileSystem, lpFileSystemNameBuffer, nFileSystemNameSize)) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    return TRUE;
}

namespace Platform::Volumes {

void SetFileSystemName(char drive, const std::string& name)
{
    // Folding matches what RootDrive returns, so 'C' and 'c' share one entry.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
    const std::lock_guard<std::mutex> guard(g_Lock);
    if (name.empty())
        g_Names.erase(letter);
    else
        g_Names[letter] = name;
}

void Reset()
{
    const std::lock_guard<std::mutex> guard(g_Lock);
    g_Names.clear();
}

} // namespace Platform::Volumes
