// The shell's window messages: which input ends the screensaver, the hot keys,
// the settings-reload message of the settings program.
#include "Engine/D3DApplication/ScreensaverApp.h"
#include "Engine/Scene/ControlledCamera.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Windows/Input.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowText.h"

namespace {

constexpr LRESULT kCursorHandled = 1;
constexpr int kTitleLength = 2048;
// Covers the top bit, which GetKeyState sets while a key is held, and leaves out the low toggle
// bit; otherwise Control would seem held after every second press.
constexpr SHORT kKeyStateBits = static_cast<SHORT>(0xF000);

bool IsControlDown()
{
    return (GetKeyState(VK_LCONTROL) & kKeyStateBits) != 0 || (GetKeyState(VK_RCONTROL) & kKeyStateBits) != 0;
}

void LogForegroundWindow()
{
    char title[kTitleLength] = {};
    // A length of 0 covers both a window without a title and no foreground window at all, and
    // nothing is logged then.
    if (GetWindowTextA(GetForegroundWindow(), title, kTitleLength - 1) > 0)
        LogPrintf("WM_ACTIVATE received. New foreground window: %s\n", title);
}

} // namespace

// Posts the close instead of sending it, so the message handler that called this finishes first.
// While the scene loads, OnLoadingProgress takes the WM_CLOSE out of the queue and sets it aside.
void CScreensaverApp::EndScreensaver(HWND window)
{
    m_bActive = FALSE;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// Until a device exists all messages get the default handling. After that the shell reacts first
// and the base class still sees the message, except where a case returns early.
LRESULT CScreensaverApp::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pd3dDevice == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    const bool wallpaperShown = m_bWallpaperMode && m_bDesktopOutputReady;
    // Tested ahead of m_bEmbeddedRoute, so the window's destruction ends the screensaver on that
    // route too, where the other input is ignored.
    if (message == WM_DESTROY) {
        EndScreensaver(window);
    } else if (!m_bEmbeddedRoute) {
        switch (message) {
        case WM_ACTIVATEAPP:
            // A zero wParam means the application is losing activation. A wallpaper already on the
            // desktop has to survive that, as the user works in other windows.
            if (wParam == 0 && !wallpaperShown) {
                LogForegroundWindow();
                EndScreensaver(window);
            }
            break;
        case WM_SETCURSOR:
            if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen && !m_bWindowed)
                SetCursor(nullptr);
            // Returned even when the cursor was left alone; a non-zero result stops further cursor
            // handling, which could bring the pointer back.
            return kCursorHandled;
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!m_bWallpaperMode)
                OnInputKey(window, message, wParam, lParam);
            break;
        case WM_SYSCOMMAND:
            // Returning 0 withholds these commands from the default handling, which would close
            // the window or start a screensaver on top of this one.
            if (wParam == SC_CLOSE || wParam == SC_SCREENSAVE)
                return 0;
            break;
        case WM_MOUSEMOVE:
            if (!m_bWallpaperMode)
                OnMouseMove(window, message, wParam, lParam);
            break;
        case WM_USER:
            OnMonitorPower(wParam);
            break;
        default:
            break;
        }
    }
    // Zero means there is no reload message. Without that test WM_NULL, whose value is 0, would
    // reload the settings.
    if (m_uReloadMessage != 0 && message == m_uReloadMessage)
        ReadSettings();
    return CD3DApplication::MsgProc(window, message, wParam, lParam);
}

// The order is the rule: hot keys, the controlled camera, the loading guard, the exceptions, and
// last the exit. Mouse buttons come through here too, with button flags in wParam.
bool CScreensaverApp::OnInputKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // Holding either Control key bypasses the hot keys, so the same letter falls through to the
    // tests below.
    if (!IsControlDown()) {
        for (const HotKeyEntry& entry : m_HotKeys)
            if (entry.keyCode == wParam && entry.message == message && entry.action &&
                entry.action(entry.argument))
                return true;
    }
    // The controlled camera's keys steer it instead of ending the screensaver.
    if (m_pMainScene != nullptr) {
        // Only the process-wide controlled camera: a scene camera may carry the same name.
        Camera* camera = m_pMainScene->GetCurrentCamera();
        CControlledCamera* controlled = CControlledCamera::GetInstancePointer();
        // The first two tests also prove that controlled is not null before it is used.
        if (camera != nullptr && camera == controlled &&
            camera->GetName() == CControlledCamera::kObjectName &&
            controlled->HandlesKey(static_cast<int>(wParam)))
            return true;
    }
    if (!m_bSceneShown)
        return true; // nothing ends while the scene loads
    // Print Screen must not close the picture the user is trying to capture.
    if (wParam == static_cast<WPARAM>(VK_SNAPSHOT))
        return false;
    if (m_bWallpaperMode && m_bDesktopOutputReady)
        return false;
    EndScreensaver(window);
    return false;
}

bool CScreensaverApp::OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)message;
    (void)wParam;
    if (!m_bSceneShown)
        return true;
    const bool disabled = m_Settings.Has("DisableOnMouseActivate", NodeValue::KIND_INT) &&
                          m_Settings.Get("DisableOnMouseActivate").GetInt() != 0;
    if (disabled || (m_bWallpaperMode && m_bDesktopOutputReady))
        return false;
    // Coordinates are signed, since a monitor left of or above the primary one has negative
    // positions: a low word of 0xFFF6 is -10, not 65526.
    const LONG x = static_cast<int16_t>(lParam & 0xFFFF);
    const LONG y = static_cast<LONG>(lParam) >> 16;
    // -1 marks a coordinate not recorded yet. The first message just stores the position, because
    // Windows also sends WM_MOUSEMOVE when a window appears under a resting pointer.
    if (m_ptFirstMouse.x == -1)
        m_ptFirstMouse.x = x;
    if (m_ptFirstMouse.y == -1)
        m_ptFirstMouse.y = y;
    // Compared with the first position, not the previous one, and without tolerance: one pixel is
    // enough.
    if (x != m_ptFirstMouse.x || y != m_ptFirstMouse.y)
        EndScreensaver(window);
    return false;
}
