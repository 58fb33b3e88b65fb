// The X server behind the window layer, when the process has one: DISPLAY opens
// and GLIMM_DISPLAY is not "none". Visible top-level windows get an X window of
// their rectangle; the X window's input and close requests come back as window
// messages. Without a display every call here does nothing.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"
#include "Platform/Windows/WindowSurface.h"

#include <optional>
#include <string>

namespace Platform::Windowing {

struct ScreenSize {
    UINT width;
    UINT height;
};

// The display the process shows on (GLIMM_DISPLAY, else DISPLAY); empty for none.
std::string DisplayName();
// The default screen's size; nothing without a display.
std::optional<ScreenSize> X11ScreenSize();
// The X server's screen saver time-out in seconds (XGetScreenSaver; 0: off);
// nothing without a display.
std::optional<int> X11ScreenSaverTimeout();
// Brings the window's X window in line with the table: created, mapped or
// unmapped, moved and sized; topmost full-screen windows ask for full screen.
void SyncNativeWindow(HWND hwnd);
void DestroyNativeWindow(HWND hwnd);
// The window's X window when it has one; 0 otherwise. Makes none.
unsigned long ExistingNativeWindow(HWND hwnd);
// Whether the desktop's X window (X11DesktopWindow.h) is mapped now.
bool DesktopWindowShown();
// Draws the desktop's picture into that window.
void PresentDesktopPicture(const WindowSurface& picture);
// Shows what was painted into the window (WindowSurface.h) in its X window.
void PresentWindowSurface(HWND hwnd);
// Turns the X events that arrived into window messages.
void PumpNativeEvents();
// Shows or hides the pointer over the process's X windows.
void ShowNativeCursor(bool visible);
// Moves the X pointer to a point of the screen.
void WarpNativeCursor(POINT position);

} // namespace Platform::Windowing
