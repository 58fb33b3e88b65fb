// The Windows version the program sees: GetVersionExA, ntdll's RtlGetVersion (taken
// by name through LoadLibraryA / GetProcAddress) and VerifyVersionInfoW.
//
// The reported system is configurable for tests (Platform::Version); by default it
// is Windows 10.0 build 19045, an NT workstation without a service pack.
#pragma once

#include "Platform/Types.h"

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
using RTL_OSVERSIONINFOEXW = OSVERSIONINFOEXW;
using PRTL_OSVERSIONINFOW = OSVERSIONINFOEXW*;

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr BYTE VER_NT_SERVER = 3;

// What VerifyVersionInfoW compares (dwTypeMask).
inline constexpr DWORD VER_MINORVERSION = 0x0000001;
inline constexpr DWORD VER_MAJORVERSION = 0x0000002;
inline constexpr DWORD VER_BUILDNUMBER = 0x0000004;
inline constexpr DWORD VER_PLATFORMID = 0x0000008;
inline constexpr DWORD VER_SERVICEPACKMINOR = 0x0000010;
inline constexpr DWORD VER_SERVICEPACKMAJOR = 0x0000020;
inline constexpr DWORD VER_PRODUCT_TYPE = 0x0000080;

// How (VerSetConditionMask's Condition).
inline constexpr BYTE VER_EQUAL = 1;
inline constexpr BYTE VER_GREATER = 2;
inline constexpr BYTE VER_GREATER_EQUAL = 3;
inline constexpr BYTE VER_LESS = 4;
inline constexpr BYTE VER_LESS_EQUAL = 5;

inline constexpr DWORD ERROR_OLD_WIN_VERSION = 1150;

using NTSTATUS = LONG;
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000Du);

// dwOSVersionInfoSize must be the size of OSVERSIONINFOA or OSVERSIONINFOEXA (the
// extended fields are filled only then); FALSE with ERROR_INSUFFICIENT_BUFFER
// otherwise.
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// The same through ntdll: the structure's size decides as with GetVersionExA.
// Exported by the stand-in "ntdll.dll" as "RtlGetVersion".
NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW lpVersionInformation);

// Records Condition for each field of TypeMask in the mask.
ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);

// TRUE when the reported system meets every comparison of dwTypeMask; FALSE with
// ERROR_OLD_WIN_VERSION when one fails, ERROR_INVALID_PARAMETER for an empty mask
// or a field without a condition. Major, minor and service-pack major are compared
// as one version, as the system does: the first that differs decides.
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                        ULONGLONG dwlConditionMask);

namespace Platform::Version {

struct Reported {
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;
    BYTE productType = VER_NT_WORKSTATION;
};

// The system the calls report; Reset() restores the default.
Reported& Configure();
void Reset();

// Registers "RtlGetVersion" as an export of "ntdll.dll". Runs once, before the
// entry of every program that includes this header.
bool RegisterVersionExports();
inline const bool kVersionExportsRegistered = RegisterVersionExports();

} // namespace Platform::Version
