// The window behind the desktop icons that hosts the embedded wallpaper, and the
// lookups over the adapter and monitor tables.
#include "DesktopShell.h"
#include "Engine/D3DApplication/D3DApplication.h"

#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Version.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

#include <cstring>

namespace {

// From this build on the shell keeps the desktop view in the program manager
// window itself.
constexpr DWORD kNewShellBuild = 26100;
constexpr UINT kShellMessageTimeoutMs = 1000;
constexpr DWORD kHostSearchLimitMs = 5000;
constexpr DWORD kHostSearchPassMs = 10;

// The build number from ntdll, which reports the true version to every program;
// nothing when the library or the function is missing.
bool ReadBuildNumber(DWORD& build)
{
    HMODULE ntdll = LoadLibraryA("ntdll.dll");
    if (ntdll == nullptr)
        return false;
    using RtlGetVersionFunction = NTSTATUS (*)(PRTL_OSVERSIONINFOW);
    auto function = reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(ntdll, "RtlGetVersion"));
    bool found = false;
    if (function != nullptr) {
        RTL_OSVERSIONINFOEXW version{};
        version.dwOSVersionInfoSize = sizeof(version);
        function(&version);
        build = version.dwBuildNumber;
        found = true;
    }
    FreeLibrary(ntdll);
    return found;
}

// Windows 8 (6.2) or later.
bool IsWindows8OrLater()
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = 6;
    wanted.dwMinorVersion = 2;
    wanted.wServicePackMajor = 0;
    ULONGLONG conditions = 0;
    conditions = VerSetConditionMask(conditions, VER_MAJORVERSION, VER_GREATER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_GREATER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              conditions) != FALSE;
}

HWND NextWorkerWindow(HWND after)
{
    return FindWindowExA(nullptr, after, kWorkerWindowClass, nullptr);
}

} // namespace

void CD3DApplication::FindDesktopHostWindow()
{
    DWORD build = 0;
    if (ReadBuildNumber(build))
        m_bNewShell = build >= kNewShellBuild;

    HWND programManager = FindWindowA(kProgramManagerClass, kProgramManagerTitle);
    if (programManager == nullptr)
        return;
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(programManager, kDesktopShellMessage, kDesktopShellWParam, kDesktopShellSpawn,
                        SMTO_NORMAL, kShellMessageTimeoutMs, &answer);
    SendMessageTimeoutA(programManager, kDesktopShellMessage, kDesktopShellWParam, kDesktopShellRefresh,
                        SMTO_NORMAL, kShellMessageTimeoutMs, &answer);
    if (m_bNewShell) {
        m_hWndDesktopHost = programManager;
        return;
    }

    // The shell builds the worker windows after the message; the one after the
    // worker that holds the desktop view lies behind the icons.
    HWND candidate = nullptr;
    HWND worker = nullptr;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kHostSearchLimitMs) {
        Sleep(kHostSearchPassMs);
        worker = NextWorkerWindow(worker);
        if (worker == nullptr || FindWindowExA(worker, nullptr, kDesktopViewClass, nullptr) == nullptr)
            continue;
        const HWND next = NextWorkerWindow(worker);
        candidate = next != nullptr ? next : worker;
        if (next != nullptr)
            break;
    }
    if (candidate == nullptr)
        return;
    if (IsWindows8OrLater()) {
        m_hWndDesktopHost = candidate;
    } else {
        // Windows 7 draws the wallpaper in that worker window: hidden, it lets the
        // program manager show the renderer.
        ShowWindow(candidate, SW_HIDE);
        m_hWndDesktopHost = programManager;
    }
}

void RefreshDesktop()
{
    SendMessageA(FindWindowA(kProgramManagerClass, kProgramManagerTitle), kDesktopShellMessage,
                 kDesktopShellWParam, kDesktopShellRefresh);
}

int CD3DApplication::FindAdapterByDeviceName(const char* deviceName)
{
    for (DWORD i = 0; i < m_dwNumAdapters && i < kMaxAdapters; ++i)
        if (std::strcmp(m_Adapters[i].d3dAdapterIdentifier.DeviceName, deviceName) == 0)
            return static_cast<int>(i);
    return -1;
}

int CD3DApplication::FindMonitorByAdapter(int adapter)
{
    for (DWORD i = 0; i < m_dwNumMonitors && i < kMaxMonitors; ++i)
        if (m_Monitors[i].nAdapter == adapter)
            return static_cast<int>(i);
    return -1;
}

bool CD3DApplication::DisplayModeChanged(UINT adapter)
{
    if (m_pD3D == nullptr || adapter >= m_dwNumAdapters || adapter >= kMaxAdapters)
        return false;
    const D3DAdapterInfo& record = m_Adapters[adapter];
    D3DDISPLAYMODE current{};
    if (FAILED(m_pD3D->GetAdapterDisplayMode(record.AdapterOrdinal, &current)))
        return false;
    return current.Width != record.d3ddmDesktop.Width || current.Height != record.d3ddmDesktop.Height;
}
