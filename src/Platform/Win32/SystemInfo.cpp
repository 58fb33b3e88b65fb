/*
 * Describes the machine as a 32-bit Windows process would see it, and as the 64-bit system beneath
 * it would. Both views start from the same host figures and then add their own architecture,
 * processor type and highest address. The pointer size of the build decides whether the two views
 * differ and what the WOW64 query answers. The three calls are also registered as kernel32 exports
 * for lookup by name.
 */
#include "Platform/Win32/SystemInfo.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Kernel/Modules.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace {

constexpr bool kHostIs64Bit = sizeof(void*) == 8;

// Settled at compile time by the target of the build, not by asking the running host.
WORD NativeArchitecture()
{
#if defined(__aarch64__)
    return PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__x86_64__)
    return PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
    return PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__arm__)
    return PROCESSOR_ARCHITECTURE_ARM;
#else
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

DWORD ProcessorCount()
{
    // hardware_concurrency may return 0 when the count is unknown; the lower limit turns that into
    // one processor.
    return std::clamp<DWORD>(std::thread::hardware_concurrency(), 1, 32);
}

// The part both views share: page size, processors, allocation granularity.
SYSTEM_INFO CommonInfo()
{
    // Starts zeroed, so fields that neither this function nor its caller sets read as 0.
    SYSTEM_INFO info{};
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, hence the fallback to 4096.
    info.dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096;
    info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x10000});
    info.dwNumberOfProcessors = ProcessorCount();
    // One bit per processor from bit 0 up: 4 processors give 0xF.
    info.dwActiveProcessorMask = (DWORD_PTR{1} << info.dwNumberOfProcessors) - 1;
    info.dwAllocationGranularity = 0x10000;
    info.wProcessorLevel = 6;
    return info;
}

} // namespace

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    SYSTEM_INFO info = CommonInfo();
    info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    // A 32-bit process under 64-bit Windows may use the whole 4 GB.
    info.lpMaximumApplicationAddress =
        reinterpret_cast<LPVOID>(uintptr_t{kHostIs64Bit ? 0xFFFEFFFFu : 0x7FFEFFFFu});
    *lpSystemInfo = info;
}

void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    // On a 32-bit host the native view is the x86 view itself.
    if (!kHostIs64Bit) {
        GetSystemInfo(lpSystemInfo);
        return;
    }
    SYSTEM_INFO info = CommonInfo();
    info.wProcessorArchitecture = NativeArchitecture();
    info.dwProcessorType = PROCESSOR_AMD_X8664;
    info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFEFFFFull));
    *lpSystemInfo = info;
}

BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process)
{
    if (hProcess == nullptr || Wow64Process == nullptr) {
        SetLastError(hProcess == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *Wow64Process = kHostIs64Bit ? TRUE : FALSE;
    return TRUE;
}

namespace Platform {

namespace {

// Through the generic function pointer type, so no cast between unrelated function
// types is needed.
template <typename Function> FARPROC Export(Function* function)
{
    return ExportedFunction(reinterpret_cast<void (*)()>(function));
}

} // namespace

bool RegisterSystemInfoExports()
{
    // The static's initialiser runs once, even with concurrent first calls; later calls just
    // return true.
    static const bool registered = [] {
        RegisterModule("kernel32",
                       {{"GetNativeSystemInfo", Export(&GetNativeSystemInfo)},
                        {"GetSystemInfo", Export(&GetSystemInfo)},
                        {"IsWow64Process", Export(&IsWow64Process)}},
                       true);
        return true;
    }();
    return registered;
}

} // namespace Platform
