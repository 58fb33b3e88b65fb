// The Windows version the program sees: GetVersionExA, ntdll's RtlGetVersion (taken
// by name through LoadLibraryA / GetProcAddress) and VerifyVersionInfoW.
//
// The reported system is configurable for tests (Platform::Version); by default it
// is Windows 10.0 build 19045, an NT workstation without a service pack.
#pragma once

#include "Platform/Types.h"

#include <string>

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

// wSuiteMask bits.
inline constexpr WORD VER_SUITE_SMALLBUSINESS = 0x0001;
inline constexpr WORD VER_SUITE_ENTERPRISE = 0x0002;
inline constexpr WORD VER_SUITE_BACKOFFICE = 0x0004;
inline constexpr WORD VER_SUITE_TERMINAL = 0x0010;
inline constexpr WORD VER_SUITE_DATACENTER = 0x0080;
inline constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;
inline constexpr WORD VER_SUITE_PERSONAL = 0x0200;
inline constexpr WORD VER_SUITE_BLADE = 0x0400;
inline constexpr WORD VER_SUITE_STORAGE_SERVER = 0x2000;
inline constexpr WORD VER_SUITE_COMPUTE_SERVER = 0x4000;
inline constexpr WORD VER_SUITE_WH_SERVER = 0x8000;

// Product types of GetProductInfo (the ones the system names).
inline constexpr DWORD PRODUCT_UNDEFINED = 0x00000000;
inline constexpr DWORD PRODUCT_ULTIMATE = 0x00000001;
inline constexpr DWORD PRODUCT_HOME_BASIC = 0x00000002;
inline constexpr DWORD PRODUCT_HOME_PREMIUM = 0x00000003;
inline constexpr DWORD PRODUCT_ENTERPRISE = 0x00000004;
inline constexpr DWORD PRODUCT_BUSINESS = 0x00000006;
inline constexpr DWORD PRODUCT_STANDARD_SERVER = 0x00000007;
inline constexpr DWORD PRODUCT_DATACENTER_SERVER = 0x00000008;
inline constexpr DWORD PRODUCT_SMALLBUSINESS_SERVER = 0x00000009;
inline constexpr DWORD PRODUCT_ENTERPRISE_SERVER = 0x0000000A;
inline constexpr DWORD PRODUCT_STARTER = 0x0000000B;
inline constexpr DWORD PRODUCT_DATACENTER_SERVER_CORE = 0x0000000C;
inline constexpr DWORD PRODUCT_STANDARD_SERVER_CORE = 0x0000000D;
inline constexpr DWORD PRODUCT_ENTERPRISE_SERVER_CORE = 0x0000000E;
inline constexpr DWORD PRODUCT_ENTERPRISE_SERVER_IA64 = 0x0000000F;
inline constexpr DWORD PRODUCT_WEB_SERVER = 0x00000011;
inline constexpr DWORD PRODUCT_CLUSTER_SERVER = 0x00000012;
inline constexpr DWORD PRODUCT_SMALLBUSINESS_SERVER_PREMIUM = 0x00000019;
inline constexpr DWORD PRODUCT_ENTERPRISE_N = 0x0000001B;
inline constexpr DWORD PRODUCT_PROFESSIONAL = 0x00000030;
inline constexpr DWORD PRODUCT_PROFESSIONAL_N = 0x00000031;
inline constexpr DWORD PRODUCT_ENTERPRISE_E = 0x00000046;
inline constexpr DWORD PRODUCT_ENTERPRISE_EVALUATION = 0x00000048;
inline constexpr DWORD PRODUCT_ENTERPRISE_N_EVALUATION = 0x00000054;
inline constexpr DWORD PRODUCT_CORE_N = 0x00000062;
inline constexpr DWORD PRODUCT_CORE_COUNTRYSPECIFIC = 0x00000063;
inline constexpr DWORD PRODUCT_CORE_SINGLELANGUAGE = 0x00000064;
inline constexpr DWORD PRODUCT_CORE = 0x00000065;
inline constexpr DWORD PRODUCT_EDUCATION = 0x00000079;
inline constexpr DWORD PRODUCT_EDUCATION_N = 0x0000007A;
inline constexpr DWORD PRODUCT_IOTUAP = 0x0000007B;
inline constexpr DWORD PRODUCT_ENTERPRISE_S = 0x0000007D;
inline constexpr DWORD PRODUCT_ENTERPRISE_S_N = 0x0000007E;
inline constexpr DWORD PRODUCT_ENTERPRISE_S_EVALUATION = 0x00000081;
inline constexpr DWORD PRODUCT_ENTERPRISE_S_N_EVALUATION = 0x00000082;
inline constexpr DWORD PRODUCT_PRO_WORKSTATION = 0x000000A1;
inline constexpr DWORD PRODUCT_PRO_WORKSTATION_N = 0x000000A2;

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

using PDWORD = DWORD*;

// The product type of the reported system into *pdwReturnedProductType; the version
// arguments are not checked. Exported by kernel32 as "GetProductInfo".
BOOL GetProductInfo(DWORD dwOSMajorVersion, DWORD dwOSMinorVersion, DWORD dwSpMajorVersion,
                    DWORD dwSpMinorVersion, PDWORD pdwReturnedProductType);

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
    WORD suiteMask = 0;
    std::string servicePack{};            // szCSDVersion, at most 127 characters
    DWORD product = PRODUCT_PROFESSIONAL; // GetProductInfo's answer
};

// The system the calls report; Reset() restores the default.
Reported& Configure();
void Reset();

// Registers "RtlGetVersion" as an export of "ntdll.dll" and "GetProductInfo" of kernel32. Runs once, before
// the entry of every program that includes this header.
bool RegisterVersionExports();
inline const bool kVersionExportsRegistered = RegisterVersionExports();

} // namespace Platform::Version
