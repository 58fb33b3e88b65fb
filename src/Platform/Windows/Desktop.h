// The desktop of the session, the size of the primary monitor. Its picture, from
// the bottom up: the background colour (system colour COLOR_BACKGROUND, black
// until a process sets another), the wallpaper image (SystemParametersInfoA
// SPI_SETDESKWALLPAPER; "WallpaperStyle" "2" under HKCU "Control Panel\Desktop"
// stretches it over the desktop, any other style centres it; a file that cannot be
// read leaves the colour), the shell's desktop windows of this process
// ("Progman", "WorkerW" and their children, DesktopShell.h) with what was painted
// or presented into them, and last a shown DirectDraw overlay wherever the picture
// below has the overlay's destination key colour.
//
// The colour and the wallpaper are the session's: every process reads and sets the
// same values. The wallpaper is first the registry's "WallPaper" value of that key.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/Painting.h"
#include "Platform/Windows/WindowSurface.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
// wParam: a device context the window paints its client area into.
inline constexpr UINT WM_PRINTCLIENT = 0x0318;

// Changes system colours for the session; COLOR_BACKGROUND is the only one the
// layer keeps (others are ignored). Sends WM_SYSCOLORCHANGE to every top-level
// window and repaints the desktop. FALSE with ERROR_INVALID_PARAMETER for a count
// below 1 or a missing array.
BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues);

namespace Platform {

// The desktop's picture now: X8R8G8B8, the primary monitor's size, top row first.
WindowSurface CaptureDesktop();

namespace Desktop {

inline constexpr const char* kDesktopKey = "Control Panel\\Desktop";
inline constexpr const char* kWallpaperValue = "WallPaper";
inline constexpr const char* kWallpaperStyleValue = "WallpaperStyle";

// The session's background colour (0x00BBGGRR).
COLORREF BackgroundColour();

// The session's wallpaper path (Windows form); empty for none.
std::string Wallpaper();
// Sets it; `updateIniFile` also writes the registry's "WallPaper" value.
void SetWallpaper(const std::string& path, bool updateIniFile);

// What a DirectDraw overlay shows on the desktop: X8R8G8B8 pixels of the source
// rectangle, stretched over the whole desktop where the picture has `key`.
struct OverlayPicture {
    DWORD key = 0;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;
};
// Answers the shown overlay, false when none is shown. The DirectDraw layer sets it.
using OverlaySource = bool (*)(OverlayPicture& picture);
void SetOverlaySource(OverlaySource source);

// Tells the views of the desktop (the X11 desktop window) that the picture changed.
void PictureChanged();

// Back to the session's first state (black, the registry's wallpaper), for tests.
void Reset();

} // namespace Desktop

} // namespace Platform
