/*
 * Serves system parameters and the composition switch from SessionState, so a value set by one
 * process is what the others read. SystemParametersInfoA sends each action to a small helper that
 * reports success, and turns a failure or an unknown action into ERROR_INVALID_PARAMETER in one
 * place. Screensaver settings fall back to the X server and then to constants, while the wallpaper
 * goes through Desktop. Changes are stored first and broadcast afterwards.
 */
#include "Platform/Windows/SystemParameters.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SessionState.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kScreensaverRunning = "ScreenSaverRunning";
constexpr const char* kPowerOffTimeout = "PowerOffTimeout";
constexpr const char* kComposition = "DwmComposition";
constexpr LONG kDefaultPowerOffTimeout = 600;
constexpr const char* kScreensaveActive = "ScreenSaveActive";
constexpr const char* kScreensaveTimeout = "ScreenSaveTimeout";
constexpr LONG kDefaultScreensaveTimeout = 600;

// Means "no value", both as the fallback given to Get and as the number ClearScreensaverSettings
// stores. A real setting of -1 would therefore read as unset.
constexpr LONG kUnset = -1;

// Until a process of the session sets them: the X server's screen saver, else on
// for 600 seconds.
LONG ScreensaverActive()
{
    const LONG value = Platform::SessionState::Get(kScreensaveActive, kUnset);
    if (value != kUnset)
        return value;
    const std::optional<int> x11Timeout = Platform::Windowing::X11ScreenSaverTimeout();
    // An unknown time-out counts as active; only a known time-out of 0 gives FALSE.
    return !x11Timeout || *x11Timeout != 0 ? TRUE : FALSE;
}

LONG ScreensaverTimeout()
{
    const LONG value = Platform::SessionState::Get(kScreensaveTimeout, kUnset);
    if (value != kUnset)
        return value;
    return Platform::Windowing::X11ScreenSaverTimeout().value_or(kDefaultScreensaveTimeout);
}

// T decides how many bytes are written through the untyped pointer, so it must match the variable
// the action's caller passes. A null target returns false, which the caller can report or ignore.
template <typename T> bool Store(PVOID target, T value)
{
    if (!target)
        return false;
    *static_cast<T*>(target) = value;
    return true;
}

bool ReadWallpaper(UINT characters, PVOID target)
{
    // A size of 0 has to be refused before the subtraction below, where the unsigned value would
    // wrap to a huge length.
    if (!target || characters == 0)
        return false;
    const std::string path = Platform::Desktop::Wallpaper();
    // One character is kept back for the terminator: a buffer of 8 receives "C:/wall" from
    // "C:/wall.bmp".
    const size_t length = std::min<size_t>(path.size(), characters - 1);
    std::memcpy(target, path.data(), length);
    static_cast<char*>(target)[length] = '\0';
    return true;
}

bool ChangeWallpaper(PVOID source, UINT winIni)
{
    const char* path = static_cast<const char*>(source);
    Platform::Desktop::SetWallpaper(path ? path : "", (winIni & SPIF_UPDATEINIFILE) != 0);
    // Sent after the path is set, so a window that reads the wallpaper in response gets the new
    // one.
    if (winIni & SPIF_SENDCHANGE)
        SendNotifyMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
    return true;
}

} // namespace

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
    using Platform::SessionState::Exchange;
    using Platform::SessionState::Get;
    bool done = false;
    switch (uiAction) {
    case SPI_GETSCREENSAVERRUNNING:
        done = Store<BOOL>(pvParam, Get(kScreensaverRunning, FALSE) ? TRUE : FALSE);
        break;
    case SPI_SETSCREENSAVERRUNNING: {
        // Reading the old state and storing the new one is a single step, so two processes that
        // both set the flag from FALSE cannot both get FALSE back.
        const LONG previous = Exchange(kScreensaverRunning, uiParam ? TRUE : FALSE, FALSE);
        // The old state is optional here: a null pvParam skips the store, and the action still
        // succeeds.
        if (pvParam)
            Store<BOOL>(pvParam, previous ? TRUE : FALSE);
        done = true;
        break;
    }
    case SPI_GETPOWEROFFTIMEOUT:
        done = Store<int>(pvParam, static_cast<int>(Get(kPowerOffTimeout, kDefaultPowerOffTimeout)));
        break;
    case SPI_GETSCREENSAVEACTIVE:
        done = Store<BOOL>(pvParam, ScreensaverActive() ? TRUE : FALSE);
        break;
    case SPI_GETSCREENSAVETIMEOUT:
        done = Store<int>(pvParam, static_cast<int>(ScreensaverTimeout()));
        break;
    case SPI_GETDESKWALLPAPER:
        done = ReadWallpaper(uiParam, pvParam);
        break;
    case SPI_SETDESKWALLPAPER:
        done = ChangeWallpaper(pvParam, fWinIni);
        break;
    default:
        // `done` stays false, which leads to the error below.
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
    // The broadcast depends on the value that was replaced, so just the call that changes the
    // state sends it. Enabling in a new session sends nothing, because the fallback is already
    // TRUE; disabling twice sends one message.
    if (Platform::SessionState::Exchange(kComposition, wanted, TRUE) != wanted)
        SendNotifyMessageA(HWND_BROADCAST, WM_DWMCOMPOSITIONCHANGED, 0, 0);
    return S_OK;
}

namespace Platform {

void SetPowerOffTimeout(int seconds)
{
    SessionState::Set(kPowerOffTimeout, seconds);
}

void SetScreensaverSettings(bool active, int timeoutSeconds)
{
    SessionState::Set(kScreensaveActive, active ? TRUE : FALSE);
    SessionState::Set(kScreensaveTimeout, timeoutSeconds);
}

void ClearScreensaverSettings()
{
    // SessionState offers no removal, so the marker is stored as an ordinary value, and the
    // readers above then go back to the X server or the defaults.
    SessionState::Set(kScreensaveActive, kUnset);
    SessionState::Set(kScreensaveTimeout, kUnset);
}

} // namespace Platform
