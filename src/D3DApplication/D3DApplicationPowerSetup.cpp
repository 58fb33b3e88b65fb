// Power management at start-up: how the monitor's state is followed in wallpaper
// mode, and the monitor-off and sleep countdowns of the screensaver.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Files/CreateFile.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Power.h"
#include "Platform/Windows/SystemParameters.h"

#include <cstdlib>

namespace {

// Prepares power handling in one of two ways, depending on the mode. In wallpaper mode the window,
// which must already exist, is registered for monitor power notifications, and a device handle is
// opened only if that fails. Otherwise the screensaver flag is set and the time-outs, in seconds,
// are read: first the plain monitor time-out, then the active power policy, which replaces it.
// Each countdown is what the idle time has left of its time-out, and the main loop counts it down
// further.
constexpr BYTE kOnBattery = 0;

void ClearScreensaverRunning()
{
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
}

// The system believes a screensaver runs until the flag is cleared again. The
// close sequence clears it; every other way out of the process (a failed start,
// the end of testing mode, a crash report) clears it at exit.
void SetScreensaverRunning()
{
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
    // A static local is initialised once, so repeated calls register a single exit handler.
    static const bool resetAtExit = std::atexit(ClearScreensaverRunning) == 0;
    (void)resetAtExit;
}

// The countdown of a time-out that has already partly passed while the user was idle.
float Countdown(int timeout, float idleSeconds)
{
    // With a time-out of 600 and 60 seconds idle, 540 remain. Longer idle time gives a negative
    // value, which the main loop treats as expired. A time-out of 0 means switched off and must
    // stay 0 instead of turning negative.
    return timeout != 0 ? static_cast<float>(timeout) - idleSeconds : static_cast<float>(timeout);
}

void LogPolicy(const USER_POWER_POLICY& policy)
{
    LogPrintf("PM: IdleAc.Action: %u\n", static_cast<unsigned>(policy.IdleAc.Action));
    LogPrintf("PM: IdleDc.Action: %u\n", static_cast<unsigned>(policy.IdleDc.Action));
    LogPrintf("PM: IdleAc.Flags: %u\n", policy.IdleAc.Flags);
    LogPrintf("PM: IdleDc.Flags: %u\n", policy.IdleDc.Flags);
    LogPrintf("PM: IdleAc.EventCode: %u\n", policy.IdleAc.EventCode);
    LogPrintf("PM: IdleDc.EventCode: %u\n", policy.IdleDc.EventCode);
    LogPrintf("PM: IdleTimeoutAc: %u\n", policy.IdleTimeoutAc);
    LogPrintf("PM: IdleTimeoutDc: %u\n", policy.IdleTimeoutDc);
    LogPrintf("PM: VideoTimeoutAc: %u\n", policy.VideoTimeoutAc);
    LogPrintf("PM: VideoTimeoutDc: %u\n", policy.VideoTimeoutDc);
}

} // namespace

void CD3DApplication::SetUpPowerManagement(float idleSeconds)
{
    if (!m_bWallpaperMode) {
        SetUpScreensaverPower(idleSeconds);
        return;
    }
    m_hPowerNotify =
        RegisterPowerSettingNotification(m_hWnd, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (m_hPowerNotify != nullptr) {
        LogPrintf("Register power setting notifications SUCCESSFUL\n");
        return;
    }
    LogPrintf("Register power setting notifications FAILED\n");
    // Without notifications the monitor device is polled.
    m_hMonitorDevice =
        CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null, and the member keeps that
    // value. A null test alone does not tell whether the device is open.
    if (m_hMonitorDevice != nullptr && m_hMonitorDevice != INVALID_HANDLE_VALUE)
        LogPrintf("Get monitor device handle SUCCESSFUL\n");
    else
        LogPrintf("Get monitor device handle FAILED\n");
}

void CD3DApplication::SetUpScreensaverPower(float idleSeconds)
{
    SetScreensaverRunning();
    // This value and its countdown stay in force if the policy query below fails. The sleep
    // time-out has no such first reading.
    SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, &m_nMonitorOffTimeout, 0);
    m_fMonitorOffCountdown = Countdown(m_nMonitorOffTimeout, idleSeconds);
    LogPrintf("PM: current idle timeout: %f\n", idleSeconds);
    LogPrintf("PM: MonitorPowerOffTimeOut: %i\n", m_nMonitorOffTimeout);

    if (m_hMonitorPowerTimerStopEvent != nullptr)
        LogPrintf("PM: Found m_hMonitorPowerTimerStopEvent\n");
    if (m_hMonitorPowerTimerStartEvent != nullptr)
        LogPrintf("PM: Found m_hMonitorPowerTimerStartEvent\n");
    if (m_hMonitorPowerTimerRestartEvent != nullptr)
        LogPrintf("PM: Found m_hMonitorPowerTimerRestartEvent\n");
    if (m_hMonitorPowerOffEvent != nullptr)
        LogPrintf("PM: Found m_hMonitorPowerOffEvent\n");

    POWER_POLICY policy{};
    if (GetCurrentPowerPolicies(nullptr, &policy)) {
        const USER_POWER_POLICY& user = policy.user;
        LogPolicy(user);
        // The mains values are the default. The battery values replace them only when the line
        // status is exactly 0, so an unknown status or a failed query keeps the mains values.
        m_nMonitorOffTimeout = static_cast<int>(user.VideoTimeoutAc);
        m_nSleepTimeout = static_cast<int>(user.IdleTimeoutAc);
        SYSTEM_POWER_STATUS status{};
        if (GetSystemPowerStatus(&status)) {
            LogPrintf("PM: ACLineStatus: %u\n", status.ACLineStatus);
            if (status.ACLineStatus == kOnBattery) {
                m_nMonitorOffTimeout = static_cast<int>(user.VideoTimeoutDc);
                m_nSleepTimeout = static_cast<int>(user.IdleTimeoutDc);
            }
        } else {
            LogPrintf("PM: GetSystemPowerStatus call failed! Error code: %u\n", GetLastError());
        }
        // The first countdown was computed from the plain time-out, so it is worked out again from
        // the policy's value.
        m_fMonitorOffCountdown = Countdown(m_nMonitorOffTimeout, idleSeconds);
        m_fSleepCountdown = Countdown(m_nSleepTimeout, idleSeconds);
    } else {
        LogPrintf("PM: GetCurrentPowerPolicies call failed! Error code: %u\n", GetLastError());
    }

    // This has to come after the policy block, which would overwrite the zeros. A zero time-out
    // makes the main loop skip the monitor countdown; the sleep countdown is left as it is.
    if (m_bDisableMonitorSleep) {
        m_fMonitorOffCountdown = 0.0f;
        m_nMonitorOffTimeout = 0;
        LogPrintf("PM: Disabling monitor sleep mode\n");
    }
}
