// The processor and memory description of GetSystemInfo and GetNativeSystemInfo, and
// IsWow64Process.
//
// The layer models the system's designed setting: a 32-bit process. On a 64-bit host
// that process runs under 64-bit Windows (WOW64): GetSystemInfo gives the 32-bit
// (x86) view, GetNativeSystemInfo the 64-bit one (x64, or ARM64 on such a host), and
// IsWow64Process reports TRUE. On a 32-bit host both views are x86 and
// IsWow64Process reports FALSE.
#pragma once

#include "Platform/Types.h"

using PBOOL = BOOL*;

inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
inline constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
inline constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

inline constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
inline constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

struct SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        };
    };
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// The view of the calling (32-bit) process.
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
// The view of the operating system itself.
void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);
// Every process of the machine is one of the system's 32-bit processes. FALSE with
// ERROR_INVALID_HANDLE for a null handle.
BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);

namespace Platform {

// Registers GetNativeSystemInfo, GetSystemInfo and IsWow64Process as exports of the
// resident "kernel32" module, so GetProcAddress finds them. Runs once; every program
// that includes this header has them registered before its entry runs.
bool RegisterSystemInfoExports();
inline const bool kSystemInfoExportsRegistered = RegisterSystemInfoExports();

} // namespace Platform
