// Start-up: from a constructed application to a running device on the chosen
// monitor, with the power management set up.
#include "AdapterReport.h"
#include "D3DApplication/Shared/AdapterMemory.h"
#include "DesktopShell.h"
#include "Engine/D3DApplication/ApplicationClock.h"
#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/D3DApplication/TestingModeResult.h"
#include "RendererWindowClass.h"
#include "SystemReport.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Win32/ErrorNames.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Version.h"
#include "Platform/Windows/Input.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SystemParameters.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"

#include <algorithm>

namespace {

// Carries start-up in one fixed order: the Direct3D object and device list, the monitor table, the
// mode flags, the main window, then the device. Each step reads members that earlier ones filled,
// so moving one changes what the next sees. The window code settles style, position and parent
// from the wallpaper and windowed flags, and leaves the handle in m_hWnd for device creation. Some
// failures return an HRESULT to the caller; others, such as a device that cannot be created, end
// the process. The ready flag is set last.
constexpr WORD kIconResource = 100;
// The frame-rate limit halves refresh rates of the 25 Hz family and 60 Hz ones.
constexpr DWORD kPalFamilyRate = 25;
constexpr float kPalFamilyFrameLimit = 25.0f;
constexpr float kOtherFrameLimit = 30.0f;
constexpr DWORD kWindows7Version = 601; // major x 100 + minor

// The static flag makes later calls do nothing, since Windows refuses a second registration of the
// same class name.
void RegisterWindowClass(HINSTANCE instance)
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = D3DApplicationWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kRendererWindowClass;
    RegisterClassA(&windowClass);
    registered = true;
}

// Seconds since the user's last input; 0 when the system cannot tell.
float ReadIdleSeconds()
{
    LASTINPUTINFO input{};
    input.cbSize = sizeof(input);
    if (!GetLastInputInfo(&input)) {
        LogPrintf("PM: GetLastInputInfo call failed! Error code: %u\n", GetLastError());
        return 0.0f;
    }
    // Both values are unsigned 32-bit milliseconds, so the difference stays right when the tick
    // counter wraps: input at 0xFFFFFF00 and now at 0x100 give 0x200, 512 ms or 0.512 s.
    return static_cast<float>((GetTickCount() - input.dwTime) * 0.001);
}

// Windows 7 or later with desktop composition on: the wallpaper window can live
// behind the desktop icons.
bool EmbeddedRouteAvailable()
{
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)))
        return false;
    // Windows 7 is 6.1, so 6 x 100 + 1 = 601 passes and Vista's 600 does not. Later systems that
    // report 6.2 to programs without a manifest give 602 and pass too.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT ||
        version.dwMajorVersion * 100 + version.dwMinorVersion < kWindows7Version)
        return false;
    BOOL composition = FALSE;
    return SUCCEEDED(DwmIsCompositionEnabled(&composition)) && composition;
}

LONG Width(const RECT& rect)
{
    return rect.right - rect.left;
}

LONG Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

} // namespace

HRESULT CD3DApplication::Create(HINSTANCE instance)
{
    g_hInstance = instance;
    // Taken before the rest of start-up, so the value handed to SetUpPowerManagement at the end
    // describes the user's idle time at launch.
    const float idleSeconds = ReadIdleSeconds();
    TIMECAPS timeCaps{};
    if (timeGetDevCaps(&timeCaps, sizeof(timeCaps)) == TIMERR_NOERROR) {
        // The shortest period the timer supports, in milliseconds; 0 stands for a failed query.
        m_uTimerResolution = timeCaps.wPeriodMin;
        LogPrintf("Multimedia timer resolution: %u\n", m_uTimerResolution);
    } else {
        m_uTimerResolution = 0;
    }
    LogSystemReport();

    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_pD3D == nullptr) {
        DisplayErrorMsg(D3DAPPERR_NODIRECT3D);
        return E_FAIL;
    }
    const HRESULT listed = BuildDeviceList();
    if (listed == D3DAPPERR_NOCOMPATIBLEDEVICES) {
        LogPrintf("\nNo hardware-accelerated Direct3D devices");
        const UINT adapters = m_pD3D->GetAdapterCount();
        for (UINT adapter = 0; adapter < adapters; ++adapter) {
            // Zeroed on each pass, so an adapter whose query fails is not logged with the previous
            // adapter's data.
            D3DADAPTER_IDENTIFIER9 identifier{};
            m_pD3D->GetAdapterIdentifier(adapter, 0, &identifier);
            LogPrintf("\n");
            LogPrintf("\nDevice %u:", adapter);
            LogPrintf("\n");
            LogAdapterIdentifier(this, identifier);
        }
        m_pD3D->Release();
        m_pD3D = nullptr;
        DisplayErrorMsg(D3DAPPERR_NOHARDWAREDEVICE);
        ExitProcess(StartUpFailureExitCode(m_bTestingMode, "no hardware-accelerated Direct3D device"));
    }
    if (FAILED(listed))
        ReportD3DAppError(__FILE__, __LINE__);

    EnumerateMonitors();
    // The caps come from adapter 0 whichever monitor is chosen. Their group size decides
    // multi-head below: a card with one output reports 1, which turns it off.
    m_d3dCaps = m_Adapters[0].devices[0].d3dCaps;
    if (m_bWallpaperMode) {
        // Must be settled before the window is made, because CreateMainWindow takes both the style
        // and the coordinate origin from it. Without the embedded route the wallpaper goes to
        // monitor 0.
        m_bEmbeddedRoute = EmbeddedRouteAvailable();
        if (!m_bEmbeddedRoute)
            m_dwCurrentMonitor = 0;
        m_bBlackScreens = FALSE;
        m_bMultiHead = FALSE;
    }
    if (m_d3dCaps.NumberOfAdaptersInGroup < 2)
        m_bMultiHead = FALSE;
    // Valid numbers run from 0 to m_dwNumMonitors - 1: with two monitors, a stored 2 falls back to
    // 0. This precedes CreateMainWindow, which looks for the monitor by this number.
    if (m_dwCurrentMonitor >= m_dwNumMonitors)
        m_dwCurrentMonitor = 0;

    if (m_hWnd == nullptr) {
        RegisterWindowClass(instance);
        if (const HRESULT hr = CreateMainWindow(instance); FAILED(hr))
            return hr;
    }
    LogDeviceCaps(this);

    if (m_hWndFocus == nullptr)
        m_hWndFocus = m_hWnd;
    // Success from CreateMainWindow does not prove that a window exists: it also returns S_OK when
    // no monitor entry matches the current one.
    if (m_hWnd == nullptr) {
        LogPrintf("Failed to create window.\n");
        ExitProcess(StartUpFailureExitCode(m_bTestingMode, "the window could not be created"));
    }
    // Read back from the window because the embedded route replaces the requested popup style with
    // a child style. The other monitors' windows reuse this value.
    m_dwWindowStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    // The client area becomes the back buffer size of a windowed device, so it has to be known
    // before Initialize3DEnvironment.
    GetClientRect(m_hWnd, &m_rcWindowClient);

    if (ConfigureBeforeDevice() < 0) {
        m_pD3D->Release();
        m_pD3D = nullptr;
        ReportD3DAppError(__FILE__, __LINE__);
        return E_FAIL;
    }
    // HandleDeviceFailure ends the process, so the lines below run only with a device in place.
    if (const HRESULT hr = Initialize3DEnvironment(); FAILED(hr))
        HandleDeviceFailure(hr);

    SetUpPowerManagement(idleSeconds);
    CApplicationClock::GetInstance().Start();
    m_bReady = TRUE;
    return 0;
}

// The window of the main monitor; the other monitors get theirs with the device.
HRESULT CD3DApplication::CreateMainWindow(HINSTANCE instance)
{
    // The condition covers the whole && expression: only a wallpaper off the embedded route starts
    // with a hidden window.
    const DWORD style = m_bWallpaperMode && !m_bEmbeddedRoute ? WS_POPUP : WS_POPUP | WS_VISIBLE;
    m_dwWindowStyle = style;
    RECT adjusted{0, 0, static_cast<LONG>(m_dwCreationWidth), static_cast<LONG>(m_dwCreationHeight)};
    AdjustWindowRect(&adjusted, style, FALSE);

    // Children of the desktop host are placed relative to the virtual screen's corner.
    POINT origin{0, 0};
    if (m_bEmbeddedRoute) {
        for (DWORD i = 0; i < m_dwNumMonitors; ++i) {
            if (m_Monitors[i].hMonitor == nullptr)
                continue;
            // Starting from 0, the origin can only move left or up. A monitor at x = -1920 makes
            // it -1920, and the primary monitor's left edge then becomes 0 - (-1920) = 1920 inside
            // the host.
            origin.x = std::min(origin.x, m_Monitors[i].rcMonitor.left);
            origin.y = std::min(origin.y, m_Monitors[i].rcMonitor.top);
        }
    }
    for (DWORD i = 0; i < m_dwNumMonitors; ++i) {
        D3DMonitorInfo& monitor = m_Monitors[i];
        if (monitor.hMonitor == nullptr || monitor.nAdapter != static_cast<int>(m_dwCurrentMonitor))
            continue;
        RECT rect = monitor.rcMonitor;
        // Only a plain window on adapter 0 gets the configured creation size, placed at the
        // monitor's corner; in the other cases the window covers its whole monitor.
        if (monitor.nAdapter == 0 && m_bWindowed && !m_bWallpaperMode)
            rect = {rect.left, rect.top, rect.left + Width(adjusted), rect.top + Height(adjusted)};
        return CreateMainMonitorWindow(monitor, rect, style, origin, instance);
    }
    return S_OK;
}

HRESULT CD3DApplication::CreateMainMonitorWindow(D3DMonitorInfo& monitor, RECT rect, DWORD style,
                                                 POINT origin, HINSTANCE instance)
{
    // The test is divisibility by 25: 50 and 100 Hz give a limit of 25, 60 and 144 Hz give 30. A
    // rate of 0 also divides evenly and gives 25.
    m_fFrameRateLimit = monitor.dwRefreshRate % kPalFamilyRate == 0 ? kPalFamilyFrameLimit : kOtherFrameLimit;
    m_fRefreshRate = static_cast<float>(monitor.dwRefreshRate);

    DWORD exStyle = 0;
    HWND parent = nullptr;
    if (m_bWindowed && m_bEmbeddedRoute) {
        // Sets m_bNewShell as well as the host window, so it has to run before the extended style
        // is chosen.
        FindDesktopHostWindow();
        if (m_hWndDesktopHost == nullptr) {
            DisplayErrorMsg(D3DAPPERR_WALLPAPERFAILED);
            return E_FAIL;
        }
        style = WS_CHILD | WS_VISIBLE;
        exStyle = m_bNewShell ? WS_EX_LAYERED : 0;
        rect = {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
        parent = m_hWndDesktopHost;
    } else if (!m_bWindowed) {
        exStyle = WS_EX_TOPMOST;
    }

    HWND window = CreateWindowExA(exStyle, kRendererWindowClass, m_strWindowTitle.c_str(), style, rect.left,
                                  rect.top, Width(rect), Height(rect), parent, nullptr, instance, nullptr);
    monitor.hWnd = window;
    m_hWnd = window;
    m_rcWindow = rect;
    if (window == nullptr)
        return S_OK; // Create ends the program when the main window is missing
    if (m_bNewShell && parent != nullptr) {
        // Layered and below the desktop view, so the icons stay in front.
        SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
        SetWindowPos(window, FindWindowExA(m_hWndDesktopHost, nullptr, kDesktopViewClass, nullptr), 0, 0, 0,
                     0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        RedrawWindow(nullptr, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                         RDW_FRAME);
    }
    SendMessageA(window, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconA(instance, MAKEINTRESOURCEA(kIconResource))));
    QueryAdapterRamWmi(monitor.hMonitor, m_nVideoMemory);
    m_bVideoMemoryAsked = true;
    return S_OK;
}

// A device that cannot be made ends the program; only the codes a user can act on
// get a message.
void CD3DApplication::HandleDeviceFailure(HRESULT hr)
{
    // Leaving full screen first keeps the exclusive display from covering the message box.
    // CloseWindow then only minimizes the window; it does not destroy it.
    m_d3dpp.Windowed = TRUE;
    if (m_pd3dDevice != nullptr)
        m_pd3dDevice->Reset(&m_d3dpp);
    CloseWindow(m_hWnd);
    if (hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY)
        DisplayErrorMsg(hr);
    else if (hr != D3DERR_DEVICELOST)
        ReportD3DAppError(__FILE__, __LINE__);
    ExitProcess(StartUpFailureExitCode(
        m_bTestingMode, FormatString("the device could not be created (%s)", DXGetErrorStringA(hr)).c_str()));
}
