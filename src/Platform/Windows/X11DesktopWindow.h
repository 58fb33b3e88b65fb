// The desktop's picture on an X server: one full-screen window of the desktop
// type, below every other window, on every workspace, left out of taskbars and
// pagers. Only the window's own properties are set: the user's root window, its
// background and the window manager's settings stay as they are.
//
// Plain Xlib calls; the caller holds the connection (X11Display.cpp).
#pragma once

#include "Platform/Windows/WindowSurface.h"

struct _XDisplay;

namespace Platform::Windowing::X11 {

// Makes the window, unmapped, covering the default screen.
unsigned long CreateDesktopWindow(_XDisplay* display);
// Maps it at the bottom of the stacking order, or unmaps it.
void ShowDesktopWindow(_XDisplay* display, unsigned long window, bool shown);
// Puts X8R8G8B8 pixels into the window from its top-left corner.
void PutPicture(_XDisplay* display, unsigned long window, const WindowSurface& picture);

} // namespace Platform::Windowing::X11
