// The framework's part of every renderer window's procedure: the embedded
// wallpaper window that must never be activated, the cursor in full screen, input
// as user activity, the monitor power Windows reports, and the close sequence.
#include "Engine/D3DApplication/ApplicationClock.h"
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/Timer.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Windows/Input.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Power.h"
#include "Platform/Windows/SystemParameters.h"
#include "Platform/Windows/Window.h"

#include <cstring>

namespace {

constexpr LRESULT kHandled = 1;

} // namespace

LRESULT CD3DApplication::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_bEmbeddedRoute)
        return EmbeddedMsgProc(window, message, wParam, lParam);
    switch (message) {
    case WM_SETCURSOR:
        if (m_bActive && m_bReady && !m_bWindowed) {
            if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen)
                SetCursor(nullptr);
            return kHandled;
        }
        break;
    case WM_NCHITTEST:
        if (!m_bWindowed)
            return HTCLIENT;
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        OnUserActivity(window);
        break;
    case WM_MOUSEMOVE: {
        const POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!m_bMousePositionKnown) {
            // The first report is where the mouse was when the program started.
            m_LastMousePosition = position;
            m_bMousePositionKnown = true;
        } else if (position.x != m_LastMousePosition.x || position.y != m_LastMousePosition.y) {
            m_LastMousePosition = position;
            OnUserActivity(window);
        }
        break;
    }
    case WM_SYSCOMMAND:
        return OnSystemCommand(window, wParam, lParam);
    case WM_POWERBROADCAST:
        return OnPowerBroadcast(window, wParam, lParam);
    case WM_CLOSE:
        return CloseSequence(window);
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The wallpaper inside the desktop: clicks go through to the desktop and the
// window never becomes active or moves in front.
LRESULT CD3DApplication::EmbeddedMsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_NCACTIVATE:
        return 0;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        // 3: the window is not activated; the click itself passes to the desktop
        // through WM_NCHITTEST.
        return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGING:
        if (auto* position = reinterpret_cast<WINDOWPOS*>(lParam))
            position->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_CLOSE:
        return CloseSequence(window);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CD3DApplication::OnSystemCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (wParam == SC_KEYMENU || wParam == SC_SIZE || wParam == SC_MOVE) {
        if (!m_bWindowed)
            return kHandled;
    } else if (wParam == SC_MONITORPOWER) {
        LogPrintf("SC_MONITORPOWER received.\n");
        // The program turns the monitor off itself on the next idle pass.
        m_fMonitorOffCountdown = -1.0f;
    }
    return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT CD3DApplication::OnPowerBroadcast(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (wParam == PBT_APMQUERYSUSPEND)
        return TRUE;
    if (wParam == PBT_APMRESUMESUSPEND) {
        OnResumeFromSuspend();
        return TRUE;
    }
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    if (wParam == PBT_POWERSETTINGCHANGE && setting != nullptr &&
        setting->PowerSetting == GUID_MONITOR_POWER_ON && setting->DataLength >= sizeof(DWORD)) {
        DWORD state = 0;
        std::memcpy(&state, setting->Data, sizeof(state));
        if (state == 0 && m_bMonitorOn) {
            LogPrintf("PBT_POWERSETTINGCHANGE received: Monitor Off\n");
            OnMonitorPowerReported(false);
        } else if (state == 1 && !m_bMonitorOn) {
            LogPrintf("PBT_POWERSETTINGCHANGE received: Monitor On\n");
            OnMonitorPowerReported(true);
        }
    }
    return DefWindowProcA(window, WM_POWERBROADCAST, wParam, lParam);
}

// Windows reported the monitor off or on; the subclass hears of it.
void CD3DApplication::OnMonitorPowerReported(bool on)
{
    FollowMonitorPower(on);
    OnMonitorPowerChanged(on);
}

// The scene stands still while the monitor is dark.
void CD3DApplication::FollowMonitorPower(bool on)
{
    m_bMonitorOn = on;
    if (on) {
        CApplicationClock::GetInstance().Start();
        m_pFrameTimer->Resume();
    } else {
        CApplicationClock::GetInstance().Stop();
        m_pFrameTimer->Pause();
    }
    m_bActive = on ? TRUE : FALSE;
}

void CD3DApplication::OnUserActivity(HWND window)
{
    m_fSleepCountdown = static_cast<float>(m_nSleepTimeout);
    m_fMonitorOffCountdown = static_cast<float>(m_nMonitorOffTimeout);
    if (m_bMonitorOff) {
        LogPrintf("PM: monitor power on\n");
        m_bActive = TRUE;
        m_bMonitorOff = FALSE;
        SendMessageA(window, WM_USER, 0, 0);
        CApplicationClock::GetInstance().Start();
        m_pFrameTimer->Resume();
        if (m_hMonitorPowerTimerStartEvent != nullptr)
            SetEvent(m_hMonitorPowerTimerStartEvent);
    } else if (m_hMonitorPowerTimerRestartEvent != nullptr) {
        SetEvent(m_hMonitorPowerTimerRestartEvent);
    }
}

LRESULT CD3DApplication::CloseSequence(HWND window)
{
    FinalCleanup();
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    DestroyWindow(window);
    PostQuitMessage(0);
    return 0;
}

void CD3DApplication::PollMonitorPower()
{
    if (m_hPowerNotify != nullptr || m_hMonitorDevice == nullptr || m_hMonitorDevice == INVALID_HANDLE_VALUE)
        return;
    BOOL deviceOn = FALSE;
    if (!GetDevicePowerState(m_hMonitorDevice, &deviceOn))
        return;
    // The poll only follows the state; it calls no power hook.
    if (deviceOn && !m_bMonitorOn) {
        FollowMonitorPower(true);
        LogPrintf("GetDevicePowerState: Monitor On\n");
    } else if (!deviceOn && m_bMonitorOn) {
        FollowMonitorPower(false);
        LogPrintf("GetDevicePowerState: Monitor Off\n");
    }
}
