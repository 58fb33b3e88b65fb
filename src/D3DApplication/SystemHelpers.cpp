/*
 * Answers small questions about the Windows version, desktop composition and the processor, and
 * also switches composition and stores the instance handle. SetDwmComposition asks
 * IsDwmCompositionEnabled first, so a request for the state already in force never reaches the
 * system.
 */
#include "Engine/D3DApplication/SystemHelpers.h"

#include "Engine/D3DApplication/D3DApplication.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/SystemInfo.h"
#include "Platform/Win32/Version.h"
#include "Platform/Windows/SystemParameters.h"

bool IsWindows7OrLater()
{
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)))
        return false;
    // Major times 100 plus minor gives one comparable number: Windows 7 is 6.1, so 601 passes,
    // while Vista's 600 does not.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           version.dwMajorVersion * 100 + version.dwMinorVersion > 600;
}

bool IsDwmCompositionEnabled()
{
    // Preset because the call's result is not looked at: a failure that writes nothing reads as
    // composition off.
    BOOL enabled = FALSE;
    DwmIsCompositionEnabled(&enabled);
    return enabled > 0;
}

bool Is64BitArchitecture()
{
    using SystemInfoFunction = void (*)(LPSYSTEM_INFO);
    SYSTEM_INFO info{};
    // A 32-bit process on 64-bit Windows gets the emulated x86 processor from GetSystemInfo; only
    // the native call tells the real one.
    auto native = reinterpret_cast<SystemInfoFunction>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo"));
    if (native != nullptr)
        native(&info);
    else
        GetSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool SetDwmComposition(bool enable)
{
    if (IsDwmCompositionEnabled() == enable)
        return false;
    DwmEnableComposition(enable ? DWM_EC_ENABLECOMPOSITION : DWM_EC_DISABLECOMPOSITION);
    return true;
}

void SetInstanceHandle(HINSTANCE instance)
{
    g_hInstance = instance;
}
