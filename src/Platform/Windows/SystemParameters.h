// System-wide parameters and desktop composition, shared by every process of the
// session (SessionState.h). The screensaver-running flag starts FALSE, the
// power-off time-out at 600 seconds (Platform::SetPowerOffTimeout changes it)
// and composition starts on.
#pragma once

#include "Platform/Types.h"

inline constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;
inline constexpr UINT SPI_SETDESKWALLPAPER = 0x0014;
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
inline constexpr UINT SPI_GETPOWEROFFTIMEOUT = 0x0050;
inline constexpr UINT SPI_SETSCREENSAVERRUNNING = 0x0061;
inline constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
inline constexpr UINT SPI_GETDESKWALLPAPER = 0x0073;

inline constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
inline constexpr UINT SPIF_SENDCHANGE = 0x0002;

// SPI_GETSCREENSAVERRUNNING: *(BOOL*)pvParam. SPI_SETSCREENSAVERRUNNING: uiParam
// is the new state, the old one goes to *(BOOL*)pvParam when given.
// SPI_GETPOWEROFFTIMEOUT: *(int*)pvParam, seconds. SPI_GETSCREENSAVEACTIVE (*(BOOL*))
// and SPI_GETSCREENSAVETIMEOUT (*(int*), seconds): the session's values, at first
// the X server's screen saver (active when its time-out is not 0) with a display,
// else TRUE and 600 seconds. SPI_GETDESKWALLPAPER: the session's wallpaper path
// (Desktop.h) into the char buffer pvParam of uiParam characters, cut to fit and
// terminated. SPI_SETDESKWALLPAPER: the path in pvParam (null or "": none);
// SPIF_UPDATEINIFILE also writes the registry's "WallPaper" value, SPIF_SENDCHANGE
// sends WM_SETTINGCHANGE with wParam SPI_SETDESKWALLPAPER to every top-level
// window of the session. Other actions fail with
// ERROR_INVALID_PARAMETER, as does a missing pvParam where one is read.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT action, UINT param, PVOID value, UINT winIni)
{
    return SystemParametersInfoA(action, param, value, winIni);
}

inline constexpr UINT DWM_EC_DISABLECOMPOSITION = 0;
inline constexpr UINT DWM_EC_ENABLECOMPOSITION = 1;

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
// Changing the state sends WM_DWMCOMPOSITIONCHANGED to every top-level window of
// the session.
HRESULT DwmEnableComposition(UINT uCompositionAction);

namespace Platform {

// The time-out SPI_GETPOWEROFFTIMEOUT reports, for tests.
void SetPowerOffTimeout(int seconds);
// The screensaver settings SPI_GETSCREENSAVEACTIVE and SPI_GETSCREENSAVETIMEOUT
// report to every process of the session, for tests.
void SetScreensaverSettings(bool active, int timeoutSeconds);
// Back to the initial settings (the X server's, else the defaults).
void ClearScreensaverSettings();

} // namespace Platform
