// Power management as the program sees it: the monitor's power state (by
// notification or by polling the "\\.\LCD" device), the power policies and the
// battery, and the calls that would put the computer to sleep.
//
// Nothing here acts on the host. The state is scripted by tests through
// Platform::Power; SetSuspendState and SetSystemPowerState are recorded and fail
// (ERROR_ACCESS_DENIED) unless a test lets them succeed.
#pragma once

#include "Platform/Types.h"

#include <vector>

using HPOWERNOTIFY = PVOID;

// {02731015-4510-4526-99E6-E5A17EBD1AEA}: the monitor is on (1) or off (0).
inline constexpr GUID GUID_MONITOR_POWER_ON{
    0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};

inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;
inline constexpr DWORD DEVICE_NOTIFY_SERVICE_HANDLE = 0x00000001;

// WM_POWERBROADCAST events (wParam).
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
inline constexpr WPARAM PBT_APMSUSPEND = 0x0004;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
inline constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0x000A;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;
inline constexpr WPARAM PBT_POWERSETTINGCHANGE = 0x8013;

// lParam of PBT_POWERSETTINGCHANGE.
struct POWERBROADCAST_SETTING {
    GUID PowerSetting;
    DWORD DataLength;
    UCHAR Data[1];
};

// The window (DEVICE_NOTIFY_WINDOW_HANDLE) gets WM_POWERBROADCAST
// PBT_POWERSETTINGCHANGE whenever the setting changes, and once at once with its
// current value. NULL with ERROR_INVALID_PARAMETER for a setting other than
// GUID_MONITOR_POWER_ON or a recipient that is no window.
HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE hRecipient, LPCGUID PowerSettingGuid, DWORD Flags);
BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY Handle);

// The monitor's state for a handle CreateFileA gave for "\\.\LCD".
BOOL GetDevicePowerState(HANDLE hDevice, BOOL* pfOn);

struct SYSTEM_POWER_STATUS {
    BYTE ACLineStatus; // 0 battery, 1 mains, 255 unknown
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE SystemStatusFlag;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
};
using LPSYSTEM_POWER_STATUS = SYSTEM_POWER_STATUS*;
BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS lpSystemPowerStatus);

enum POWER_ACTION : int32_t {
    PowerActionNone = 0,
    PowerActionReserved = 1,
    PowerActionSleep = 2,
    PowerActionHibernate = 3,
    PowerActionShutdown = 4,
    PowerActionShutdownReset = 5,
    PowerActionShutdownOff = 6,
    PowerActionWarmEject = 7,
};

enum SYSTEM_POWER_STATE : int32_t {
    PowerSystemUnspecified = 0,
    PowerSystemWorking = 1,
    PowerSystemSleeping1 = 2,
    PowerSystemSleeping2 = 3,
    PowerSystemSleeping3 = 4,
    PowerSystemHibernate = 5,
    PowerSystemShutdown = 6,
    PowerSystemMaximum = 7,
};

struct POWER_ACTION_POLICY {
    POWER_ACTION Action;
    ULONG Flags;
    ULONG EventCode;
};

struct SYSTEM_POWER_LEVEL {
    BOOLEAN Enable;
    UCHAR Spare[3];
    ULONG BatteryLevel;
    POWER_ACTION_POLICY PowerPolicy;
    SYSTEM_POWER_STATE MinSystemState;
};

struct GLOBAL_USER_POWER_POLICY {
    ULONG Revision;
    POWER_ACTION_POLICY PowerButtonAc;
    POWER_ACTION_POLICY PowerButtonDc;
    POWER_ACTION_POLICY SleepButtonAc;
    POWER_ACTION_POLICY SleepButtonDc;
    POWER_ACTION_POLICY LidCloseAc;
    POWER_ACTION_POLICY LidCloseDc;
    SYSTEM_POWER_LEVEL DischargePolicy[4];
    ULONG GlobalFlags;
};

struct GLOBAL_MACHINE_POWER_POLICY {
    ULONG Revision;
    SYSTEM_POWER_STATE LidOpenWakeAc;
    SYSTEM_POWER_STATE LidOpenWakeDc;
    ULONG BroadcastCapacityResolution;
};

struct GLOBAL_POWER_POLICY {
    GLOBAL_USER_POWER_POLICY user;
    GLOBAL_MACHINE_POWER_POLICY mach;
};
using PGLOBAL_POWER_POLICY = GLOBAL_POWER_POLICY*;

struct USER_POWER_POLICY {
    ULONG Revision;
    POWER_ACTION_POLICY IdleAc;
    POWER_ACTION_POLICY IdleDc;
    ULONG IdleTimeoutAc; // seconds
    ULONG IdleTimeoutDc;
    UCHAR IdleSensitivityAc;
    UCHAR IdleSensitivityDc;
    UCHAR ThrottlePolicyAc;
    UCHAR ThrottlePolicyDc;
    SYSTEM_POWER_STATE MaxSleepAc;
    SYSTEM_POWER_STATE MaxSleepDc;
    ULONG Reserved[2];
    ULONG VideoTimeoutAc; // seconds
    ULONG VideoTimeoutDc;
    ULONG SpindownTimeoutAc;
    ULONG SpindownTimeoutDc;
    BOOLEAN OptimizeForPowerAc;
    BOOLEAN OptimizeForPowerDc;
    UCHAR FanThrottleToleranceAc;
    UCHAR FanThrottleToleranceDc;
    UCHAR ForcedThrottleAc;
    UCHAR ForcedThrottleDc;
};

struct MACHINE_POWER_POLICY {
    ULONG Revision;
    SYSTEM_POWER_STATE MinSleepAc;
    SYSTEM_POWER_STATE MinSleepDc;
    SYSTEM_POWER_STATE ReducedLatencySleepAc;
    SYSTEM_POWER_STATE ReducedLatencySleepDc;
    ULONG DozeTimeoutAc;
    ULONG DozeTimeoutDc;
    ULONG DozeS4TimeoutAc;
    ULONG DozeS4TimeoutDc;
    UCHAR MinThrottleAc;
    UCHAR MinThrottleDc;
    UCHAR pad1[2];
    POWER_ACTION_POLICY OverThrottledAc;
    POWER_ACTION_POLICY OverThrottledDc;
};

struct POWER_POLICY {
    USER_POWER_POLICY user;
    MACHINE_POWER_POLICY mach;
};
using PPOWER_POLICY = POWER_POLICY*;

// Either pointer may be null.
BOOLEAN GetCurrentPowerPolicies(PGLOBAL_POWER_POLICY pGlobalPowerPolicy, PPOWER_POLICY pPowerPolicy);
BOOLEAN SetSuspendState(BOOLEAN bHibernate, BOOLEAN bForce, BOOLEAN bWakeupEventsDisabled);
BOOL SetSystemPowerState(BOOL fSuspend, BOOL fForce);

namespace Platform::Power {

// The machine the power calls describe. Reset() restores these values.
struct Machine {
    bool notificationsAvailable = true; // RegisterPowerSettingNotification works
    bool monitorDeviceAvailable = true; // "\\.\LCD" opens
    bool policiesAvailable = true;      // GetCurrentPowerPolicies works
    bool statusAvailable = true;        // GetSystemPowerStatus works
    BYTE acLineStatus = 1;
    ULONG videoTimeoutAc = 600;
    ULONG videoTimeoutDc = 300;
    ULONG idleTimeoutAc = 1800;
    ULONG idleTimeoutDc = 900;
    bool sleepAllowed = false; // SetSuspendState and SetSystemPowerState succeed
};

Machine& Configure();
void Reset();

// Turns the monitor on or off: the registered windows hear of it (a sent
// WM_POWERBROADCAST) and the "\\.\LCD" device reports it.
void SetMonitorOn(bool on);
bool IsMonitorOn();

struct SleepRequest {
    bool systemPowerState; // SetSystemPowerState, else SetSuspendState
    bool hibernateOrSuspend;
    bool force;
    bool succeeded;
};
// Every request to sleep so far, oldest first.
std::vector<SleepRequest> SleepRequests();

} // namespace Platform::Power
