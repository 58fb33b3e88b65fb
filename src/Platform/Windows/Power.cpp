/*
 * Answers the Windows power calls from one process-wide state instead of asking the host.
 * Configure and SetMonitorOn change that state, the query calls report it under its mutex, and the
 * two sleep calls go through RecordSleep, which logs them and decides by the machine's
 * sleepAllowed. Monitor changes reach registered windows through NotifyMonitorState, which is
 * called after the mutex is released.
 */
#include "Platform/Windows/Power.h"

#include "Platform/Kernel/Handles.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/PowerDevice.h"

#include <algorithm>
#include <mutex>

namespace {

// Carries no data: the type alone lets GetDevicePowerState tell a monitor handle from other
// handles, and the state itself is in PowerState.
class MonitorDevice : public Platform::HandleObject {};

struct PowerState {
    std::mutex mutex;
    Platform::Power::Machine machine;
    bool monitorOn = true;
    std::vector<HWND> registrations; // index + 1 is the HPOWERNOTIFY
    std::vector<Platform::Power::SleepRequest> requests;
};

// The object is never deleted, so it can still be used while other statics are destroyed at exit.
PowerState& State()
{
    static PowerState* state = new PowerState;
    return *state;
}

// Sends the monitor's state to a registered window.
void NotifyMonitorState(HWND window, bool on)
{
    // Data is declared as a single byte but the value is a DWORD, so rest keeps room for its other
    // three bytes.
    struct {
        POWERBROADCAST_SETTING header;
        BYTE rest[sizeof(DWORD) - 1];
    } setting{};
    setting.header.PowerSetting = GUID_MONITOR_POWER_ON;
    setting.header.DataLength = sizeof(DWORD);
    const DWORD value = on ? 1 : 0;
    std::copy_n(reinterpret_cast<const BYTE*>(&value), sizeof value, setting.header.Data);
    // The message is sent, not posted: the setting lives on this stack frame, and a receiver must
    // copy what it wants to keep. The caller must not hold the state's mutex, since a handler that
    // calls IsMonitorOn would lock it again and hang.
    SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(&setting.header));
}

// Refused requests are recorded too, with their outcome, so SleepRequests shows attempts as well
// as successes.
bool RecordSleep(bool systemPowerState, bool hibernateOrSuspend, bool force)
{
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    const bool allowed = state.machine.sleepAllowed;
    state.requests.push_back({systemPowerState, hibernateOrSuspend, force, allowed});
    if (!allowed)
        SetLastError(ERROR_ACCESS_DENIED);
    return allowed;
}

} // namespace

HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE hRecipient, LPCGUID PowerSettingGuid, DWORD Flags)
{
    const HWND window = static_cast<HWND>(hRecipient);
    if (!PowerSettingGuid || *PowerSettingGuid != GUID_MONITOR_POWER_ON ||
        Flags != DEVICE_NOTIFY_WINDOW_HANDLE || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PowerState& state = State();
    bool on = true;
    size_t index = 0;
    {
        std::lock_guard lock(state.mutex);
        if (!state.machine.notificationsAvailable) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        // The size after the push is the handle, so the first registration gets 1 and a success is
        // not mistaken for null.
        state.registrations.push_back(window);
        index = state.registrations.size();
        // Read under the same lock as the registration, so a change of the monitor is either in
        // this value or finds the window in the list.
        on = state.monitorOn;
    }
    // The window hears the current state before the caller has the handle.
    NotifyMonitorState(window, on);
    return reinterpret_cast<HPOWERNOTIFY>(index);
}

BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY Handle)
{
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    const auto index = reinterpret_cast<uintptr_t>(Handle);
    // Refuses null, a number past the end and a slot that was already unregistered.
    if (index == 0 || index > state.registrations.size() || !state.registrations[index - 1]) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The slot is emptied, not erased; erasing would shift the later entries and make their
    // handles point at the wrong window.
    state.registrations[index - 1] = nullptr;
    return TRUE;
}

BOOL GetDevicePowerState(HANDLE hDevice, BOOL* pfOn)
{
    if (!Platform::LookupHandleAs<MonitorDevice>(hDevice) || !pfOn) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *pfOn = Platform::Power::IsMonitorOn() ? TRUE : FALSE;
    return TRUE;
}

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS lpSystemPowerStatus)
{
    constexpr BYTE kHighBattery = 1;
    constexpr BYTE kFullBattery = 100;
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    // A null pointer gives the same error as a machine without a status.
    if (!state.machine.statusAvailable || !lpSystemPowerStatus) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    *lpSystemPowerStatus = SYSTEM_POWER_STATUS{
        state.machine.acLineStatus, kHighBattery, kFullBattery, 0, 0xFFFFFFFF, 0xFFFFFFFF};
    return TRUE;
}

BOOLEAN GetCurrentPowerPolicies(PGLOBAL_POWER_POLICY pGlobalPowerPolicy, PPOWER_POLICY pPowerPolicy)
{
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.machine.policiesAvailable) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // A null pointer is skipped, and the call succeeds even when both are null. The global policy
    // is returned all zero.
    if (pGlobalPowerPolicy)
        *pGlobalPowerPolicy = GLOBAL_POWER_POLICY{};
    if (pPowerPolicy) {
        *pPowerPolicy = POWER_POLICY{};
        // Fields not named here, and the whole mach part, stay zero from the assignment above.
        USER_POWER_POLICY& user = pPowerPolicy->user;
        user.Revision = 1;
        user.IdleAc = {PowerActionSleep, 0, 0};
        user.IdleDc = {PowerActionSleep, 0, 0};
        user.IdleTimeoutAc = state.machine.idleTimeoutAc;
        user.IdleTimeoutDc = state.machine.idleTimeoutDc;
        user.VideoTimeoutAc = state.machine.videoTimeoutAc;
        user.VideoTimeoutDc = state.machine.videoTimeoutDc;
        user.MaxSleepAc = PowerSystemSleeping3;
        user.MaxSleepDc = PowerSystemSleeping3;
    }
    return TRUE;
}

// The false passed first marks the entry as coming from this call; SetSystemPowerState passes
// true. The wakeup argument has no effect.
BOOLEAN SetSuspendState(BOOLEAN bHibernate, BOOLEAN bForce, BOOLEAN)
{
    return RecordSleep(false, bHibernate != 0, bForce != 0) ? TRUE : FALSE;
}

BOOL SetSystemPowerState(BOOL fSuspend, BOOL fForce)
{
    return RecordSleep(true, fSuspend != FALSE, fForce != FALSE) ? TRUE : FALSE;
}

namespace Platform::Power {

HANDLE OpenMonitorDevice()
{
    {
        // The block ends the lock before the handle is inserted. A missing device gives
        // INVALID_HANDLE_VALUE, as a failed CreateFileA does, not null.
        PowerState& state = State();
        std::lock_guard lock(state.mutex);
        if (!state.machine.monitorDeviceAvailable) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    return InsertHandle(std::make_shared<MonitorDevice>());
}

// The reference stays valid for the life of the process; Reset assigns to the same object, so it
// then shows the defaults.
Machine& Configure()
{
    return State().machine;
}

// Sends no message, even if the monitor was off. Handles given earlier lose their meaning, as
// numbering starts again at 1.
void Reset()
{
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    state.machine = Machine{};
    state.monitorOn = true;
    state.registrations.clear();
    state.requests.clear();
}

void SetMonitorOn(bool on)
{
    std::vector<HWND> windows;
    {
        PowerState& state = State();
        std::lock_guard lock(state.mutex);
        // Setting the state it already has sends nothing.
        if (state.monitorOn == on)
            return;
        state.monitorOn = on;
        // The live windows are copied so that the sending can happen without the lock. A window
        // unregistered after this copy still gets the message.
        for (HWND window : state.registrations)
            if (window)
                windows.push_back(window);
    }
    for (HWND window : windows)
        NotifyMonitorState(window, on);
}

bool IsMonitorOn()
{
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    return state.monitorOn;
}

// Gives a copy, so later requests do not change the caller's list.
std::vector<SleepRequest> SleepRequests()
{
    PowerState& state = State();
    std::lock_guard lock(state.mutex);
    return state.requests;
}

} // namespace Platform::Power
