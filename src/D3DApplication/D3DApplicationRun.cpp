// The main loop: messages first, else an idle pass that renders a frame ahead,
// presents it when the frame limiter allows, and runs the monitor-off and sleep
// countdowns.
#include "Engine/D3DApplication/ApplicationClock.h"
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/MultimediaTimer.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Power.h"
#include "Platform/Windows/SystemParameters.h"

#include "Engine/Utils/ComReference.h"
#include <cmath>

namespace {

// Runs the program until WM_QUIT, taking one message per turn and making an idle pass only when
// the queue is empty. A pass renders a new frame only if the previous pass presented one, so a
// finished frame waits until both the limiter and MayRender let it out. The monitor-off countdown
// advances only while the application is active and ready, the sleep countdown in every idle pass;
// a time-out of 0 switches either off. Both work in seconds and act once they fall below zero.
constexpr DWORD kMonitorOffPauseMs = 500;
constexpr DWORD kNotReadyPauseMs = 100;
constexpr DWORD kFrameWaitMs = 1;
// A black frame that is still being drawn is presented again at most this often
// (about a second), so a device that never finishes cannot hold the loop.
constexpr int kMaxStillDrawingRetries = 1000;
constexpr LPARAM kMonitorPowerOff = 2;

} // namespace

int CD3DApplication::Run()
{
    if (m_bTestingMode)
        return RunTestingMode();
    MSG message{};
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    // The peeked message is still queued. Clearing its number makes sure the loop is entered and
    // takes even a waiting WM_QUIT itself.
    message.message = 0;
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            IdlePass();
        }
        if (m_bMonitorOff)
            Sleep(kMonitorOffPauseMs);
    }
    return static_cast<int>(message.wParam);
}

void CD3DApplication::IdlePass()
{
    CheckQuitSignals();
    PollMonitorPower();
    if (m_bActive && m_bReady) {
        if (m_bPresentedLastPass && FAILED(RenderFrame())) {
            m_bActive = FALSE;
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        }
        // IsFrameDue restarts the frame time when it returns true. A due frame that MayRender
        // refuses is therefore tried again only after another frame time, if a limit is set.
        if (IsFrameDue() && MayRender()) {
            PresentFrame();
            m_bPresentedLastPass = true;
        } else {
            Sleep(kFrameWaitMs);
            m_bPresentedLastPass = false;
        }
        if (m_nMonitorOffTimeout != 0)
            RunMonitorOffCountdown();
    } else {
        Sleep(kNotReadyPauseMs);
    }
    if (m_nSleepTimeout != 0)
        RunSleepCountdown();
}

// The manager's power-off event, when it exists, decides instead of the timeout.
void CD3DApplication::RunMonitorOffCountdown()
{
    const double clock = CApplicationClock::GetInstance().Read();
    // The first reading serves only as the starting point, so that pass subtracts nothing.
    if (!m_bClockRead) {
        m_dLastClockReading = clock;
        m_bClockRead = true;
    }
    if (m_hMonitorPowerOffEvent != nullptr) {
        if (WaitForSingleObject(m_hMonitorPowerOffEvent, 0) == WAIT_OBJECT_0) {
            LogPrintf("PM: m_hMonitorPowerOffEvent is signaling\n");
            // With the event in use, the countdown is merely a flag: -1 triggers the test below
            // and 1 holds it off.
            m_fMonitorOffCountdown = -1.0f;
        } else {
            m_fMonitorOffCountdown = 1.0f;
        }
    } else {
        m_fMonitorOffCountdown -= static_cast<float>(clock - m_dLastClockReading);
    }
    m_dLastClockReading = clock;
    if (!m_bMonitorOff && m_fMonitorOffCountdown < 0.0f)
        TurnMonitorOff();
}

void CD3DApplication::TurnMonitorOff()
{
    LogPrintf("PM: sending SC_MONITORPOWER\n");
    // Set before anything is sent, this keeps the countdown from starting the switch-off twice and
    // makes Run pause between turns.
    m_bMonitorOff = TRUE;
    if (m_pd3dDevice != nullptr) {
        // The black frame must be in the back buffer before the other heads copy it and the main
        // chain shows it.
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        if (m_bMultiHead)
            PresentAdditionalHeads();
        PresentBlackUntilShown();
    }
    SendMessageA(m_hWnd, WM_USER, 1, 0);
    CApplicationClock::GetInstance().Stop();
    m_pFrameTimer->Pause();
    // Unlike SendMessage, this does not wait for windows of other threads, so a hung program
    // cannot block the broadcast.
    SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorPowerOff);
    m_bActive = FALSE;
    if (m_hMonitorPowerTimerStopEvent != nullptr)
        SetEvent(m_hMonitorPowerTimerStopEvent);
    OnMonitorPowerChanged(false);
}

// The screen is black before it goes dark.
void CD3DApplication::PresentBlackUntilShown()
{
    ComReference<IDirect3DSwapChain9> chain;
    if (FAILED(m_pd3dDevice->GetSwapChain(0, chain.Receive())))
        return;
    // Instead of waiting for a busy device, this call returns D3DERR_WASSTILLDRAWING. Success or
    // another error ends the retries.
    HRESULT hr = chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT);
    for (int retry = 0; hr == D3DERR_WASSTILLDRAWING && retry < kMaxStillDrawingRetries; ++retry) {
        Sleep(kFrameWaitMs);
        hr = chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT);
    }
}

void CD3DApplication::RunSleepCountdown()
{
    if (m_bMonitorOff)
        Sleep(kMonitorOffPauseMs);
    const DWORD now = timeGetTime();
    if (!m_bSleepCountdownStarted) {
        m_dwLastSleepCountdownTime = now;
        m_bSleepCountdownStarted = true;
    }
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967290 to
    // 10 is 16 ms, or 0.016 s.
    m_fSleepCountdown -= static_cast<float>((now - m_dwLastSleepCountdownTime) * 0.001);
    m_dwLastSleepCountdownTime = timeGetTime();
    if (m_fSleepCountdown >= 0.0f)
        return;
    m_bActive = FALSE;
    // The close message is only queued here. Run dispatches it after this pass, once the suspend
    // call has returned.
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    LogPrintf("PM: executing SetSuspendState\n");
    if (SetSuspendState(FALSE, FALSE, FALSE))
        return;
    LogPrintf("PM: SetSuspendState call failed! Error code: %u\n", GetLastError());
    if (SetSystemPowerState(FALSE, FALSE))
        return;
    LogPrintf("PM: SetSystemPowerState call failed! Error code: %u\n", GetLastError());
    // The countdown is still negative, so without this each further pass would try to suspend
    // again.
    m_nSleepTimeout = 0;
}

bool CD3DApplication::IsFrameDue()
{
    if (!m_bFrameLimiterStarted) {
        m_FrameLimiter.SetTime(0.0f);
        m_bFrameLimiterStarted = true;
    }
    // No limit: a frame time of 1/0 would never be reached.
    if (m_fFrameRateLimit <= 0.0f)
        return true;
    const double elapsed = m_FrameLimiter.GetTime();
    // At a limit of 25 the frame time is 0.04 s. If 0.1 s have passed, one frame is due and the
    // timer restarts at 0.02, so the next follows 0.02 s later.
    const double frameTime = 1.0 / m_fFrameRateLimit;
    if (elapsed < frameTime)
        return false;
    // Missed frames are dropped; only the phase is kept.
    m_FrameLimiter.SetTime(static_cast<float>(std::fmod(elapsed, frameTime)));
    return true;
}

bool CD3DApplication::MayRender()
{
    if (!m_bWallpaperMode)
        return true;
    // This is a separate flag from m_bMonitorOff, which TurnMonitorOff sets.
    if (!m_bMonitorOn)
        return false;
    BOOL screensaverRunning = FALSE;
    // If the query fails, the wallpaper goes on drawing.
    if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &screensaverRunning, 0))
        return true;
    return !screensaverRunning;
}
