// GetVolumeInformationA: what the system relies on is the file-system name of a
// drive. A drive folder (see Paths.h) reports "NTFS" unless it lies on a FAT file
// system ("FAT32"); tests can give a drive any name through Platform::Volumes.
#pragma once

#include "Platform/Types.h"

#include <string>

// lpRootPathName is a drive root such as "C:\" (null: drive C). Every output
// pointer may be null. FALSE with ERROR_INVALID_NAME for a path that is not a root
// ("C:\Windows"), ERROR_PATH_NOT_FOUND for a drive whose folder does not exist and
// ERROR_MORE_DATA when a buffer is too small.
BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize);
inline BOOL GetVolumeInformation(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serial,
                                 LPDWORD maximumComponentLength, LPDWORD flags, LPSTR fileSystemName,
                                 DWORD fileSystemNameSize)
{
    return GetVolumeInformationA(root, volumeName, volumeNameSize, serial, maximumComponentLength, flags,
                                 fileSystemName, fileSystemNameSize);
}

inline constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
inline constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
inline constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;

namespace Platform::Volumes {

// The file-system name drive letter `drive` reports from now on; an empty name
// returns the drive to what its folder's file system gives. Reset forgets them all.
void SetFileSystemName(char drive, const std::string& name);
void Reset();

} // namespace Platform::Volumes
