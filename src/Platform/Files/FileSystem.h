// Win32 files and folders: attributes, folder listing, create/delete/copy/move,
// and the paths the system asks for (program file, full path, current and
// temporary folders). Every path goes through Platform::NativePath, so "\"
// separators, drive letters and any letter case work; every path handed back uses
// "\" separators.
#pragma once

#include "Platform/Files/FileTime.h"
#include "Platform/Types.h"

#include <cstddef>

inline constexpr DWORD MAX_PATH = 260;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Only a null pointer is ever passed for security attributes; the structure stays
// incomplete here so that the header defining it does not clash with this one.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using PWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// "folder\*", "folder\*.xml" (with * and ?, without case) list "." and ".." first
// when the pattern matches them, then the matching entries ordered by name without
// case; a name without wildcards finds that one entry. The listing is taken when
// the search starts. FindClose ends the search and frees the handle.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

namespace Platform {
// Searches started and not yet closed in this process: tests check that callers
// close every one.
size_t OpenFindSearchCount();
} // namespace Platform

DWORD GetFileAttributesA(LPCSTR lpFileName);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
BOOL DeleteFileA(LPCSTR lpFileName);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// Never replaces an existing file: fails with ERROR_ALREADY_EXISTS instead.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;
// MoveFileA that, with MOVEFILE_REPLACE_EXISTING, replaces an existing file in one
// step: the target name holds either the old or the new file at every moment. With
// MOVEFILE_WRITE_THROUGH it returns once the move is on the disk. Within one file
// system only (MOVEFILE_COPY_ALLOWED is not supported).
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);

// The running program's file, whatever module is asked for. A buffer too small
// receives the truncated path; the result is then nSize with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// These three return the length without the terminating zero, or, when the
// buffer is too small, the size needed including it.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
// TMPDIR, else "/tmp"; always ends in "\".
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);

// The names without the "A" suffix, as a program built for ANSI text calls them.
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATA = LPWIN32_FIND_DATAA;
inline HANDLE FindFirstFile(LPCSTR name, LPWIN32_FIND_DATAA data)
{
    return FindFirstFileA(name, data);
}
inline BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATAA data)
{
    return FindNextFileA(find, data);
}
inline DWORD GetFileAttributes(LPCSTR name)
{
    return GetFileAttributesA(name);
}
inline BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security)
{
    return CreateDirectoryA(name, security);
}
inline BOOL RemoveDirectory(LPCSTR name)
{
    return RemoveDirectoryA(name);
}
inline BOOL DeleteFile(LPCSTR name)
{
    return DeleteFileA(name);
}
inline BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists)
{
    return CopyFileA(from, to, failIfExists);
}
inline BOOL MoveFile(LPCSTR from, LPCSTR to)
{
    return MoveFileA(from, to);
}
inline DWORD GetModuleFileName(HMODULE module, LPSTR name, DWORD size)
{
    return GetModuleFileNameA(module, name, size);
}
inline DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    return GetFullPathNameA(name, size, buffer, filePart);
}
inline DWORD GetCurrentDirectory(DWORD size, LPSTR buffer)
{
    return GetCurrentDirectoryA(size, buffer);
}
inline BOOL SetCurrentDirectory(LPCSTR name)
{
    return SetCurrentDirectoryA(name);
}
inline DWORD GetTempPath(DWORD size, LPSTR buffer)
{
    return GetTempPathA(size, buffer);
}
