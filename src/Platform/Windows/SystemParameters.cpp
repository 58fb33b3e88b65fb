#include "Platform/Windows/SystemParameters.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SessionState.h"

namespace {

constexpr const char* kScreensaverRunning = "ScreenSaverRunning";
constexpr const char* kPowerOffTimeout = "PowerOffTimeout";
constexpr const char* kComposition = "DwmComposition";
constexpr LONG kDefaultPowerOffTimeout = 600;
constexpr int kScreensaveTimeout = 600;

template <typename T> bool Store(PVOID target, T value)
{
    if (!target)
        return false;
    *static_cast<T*>(target) = value;
    return true;
}

} // namespace

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    using Platform::SessionState::Exchange;
    using Platform::SessionState::Get;
    bool done = false;
    switch (uiAction) {
    case SPI_GETSCREENSAVERRUNNING:
        done = Store<BOOL>(pvParam, Get(kScreensaverRunning, FALSE) ? TRUE : FALSE);
        break;
    case SPI_SETSCREENSAVERRUNNING: {
        const LONG previous = Exchange(kScreensaverRunning, uiParam ? TRUE : FALSE, FALSE);
        if (pvParam)
            Store<BOOL>(pvParam, previous ? TRUE : FALSE);
        done = true;
        break;
    }
    case SPI_GETPOWEROFFTIMEOUT:
        done = Store<int>(pvParam, static_cast<int>(Get(kPowerOffTimeout, kDefaultPowerOffTimeout)));
        break;
    case SPI_GETSCREENSAVEACTIVE:
        done = Store<BOOL>(pvParam, TRUE);
        break;
    case SPI_GETSCREENSAVETIMEOUT:
        done = Store<int>(pvParam, kScreensaveTimeout);
        break;
    default:
        break;
    }
    if (!done) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled)
{
    if (!pfEnabled)
        return E_INVALIDARG;
    *pfEnabled = Platform::SessionState::Get(kComposition, TRUE) ? TRUE : FALSE;
    return S_OK;
}

HRESULT DwmEnableComposition(UINT uCompositionAction)
{
    if (uCompositionAction != DWM_EC_DISABLECOMPOSITION && uCompositionAction != DWM_EC_ENABLECOMPOSITION)
        return E_INVALIDARG;
    const LONG wanted = uCompositionAction == DWM_EC_ENABLECOMPOSITION ? TRUE : FALSE;
    if (Platform::SessionState::Exchange(kComposition, wanted, TRUE) != wanted)
        SendNotifyMessageA(HWND_BROADCAST, WM_DWMCOMPOSITIONCHANGED, 0, 0);
    return S_OK;
}

namespace Platform {

void SetPowerOffTimeout(int seconds)
{
    SessionState::Set(kPowerOffTimeout, seconds);
}

} // namespace Platform
