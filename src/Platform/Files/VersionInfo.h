// The version resource of a program file: GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA.
//
// The block is the program's RT_VERSION resource 1 (VS_VERSIONINFO: a tree of
// blocks, each WORD length, WORD value length, WORD type, a UTF-16 key, its value
// and its children, all on 32-bit boundaries). Only the running program's own file
// has resources in the layer; any other existing file reports that it has none.
#pragma once

#include "Platform/Types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
inline constexpr DWORD VFT_APP = 0x00000001;
inline constexpr WORD VS_VERSION_INFO = 1;

// The size of the block GetFileVersionInfoA copies; 0 with ERROR_FILE_NOT_FOUND
// for a missing file and ERROR_RESOURCE_TYPE_NOT_FOUND for a file without one.
// *lpdwHandle (may be null) is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies up to dwLen bytes of the block into lpData.
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// A value inside a block that GetFileVersionInfoA filled: "\" gives the
// VS_FIXEDFILEINFO, "\Name\Child..." the value of that block (keys compared
// without case). FALSE when the path names no block with a value.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

inline DWORD GetFileVersionInfoSize(LPCSTR file, LPDWORD handle)
{
    return GetFileVersionInfoSizeA(file, handle);
}
inline BOOL GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD length, LPVOID data)
{
    return GetFileVersionInfoA(file, handle, length, data);
}
inline BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    return VerQueryValueA(block, subBlock, buffer, length);
}
