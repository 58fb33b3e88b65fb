// The shell's desktop windows, made in a process as the shell makes them:
// "Progman" "Program Manager" (top-level, the desktop's size, at the bottom of the
// order) holding "SHELLDLL_DefView" holding "SysListView32", the icon view, which
// paints the desktop's background colour.
//
// The message 0x52C with wParam 0xD moves the view into a new top-level "WorkerW"
// and puts an empty "WorkerW" right after it in the order, as Windows 8 and later
// do; from then on the icon view is see-through, so the windows in the empty
// worker show behind the icons. lParam 1 repaints the desktop.
//
// The windows belong to the thread that makes them and go with its process.
#pragma once

#include "Platform/Types.h"

namespace Platform {

// Makes the windows and answers the program manager; the one this process already
// has when it made them before.
HWND CreateDesktopShell();
// Destroys the windows this process made.
void DestroyDesktopShell();
// From now on, with a display, the process makes the windows at a FindWindowA or
// FindWindowExA for "Progman" while the session has no such window.
void EnableDesktopShell();

namespace Windowing {

// Called by the window search before it looks: see EnableDesktopShell.
void MakeDesktopShellOnDemand(HWND parent, LPCSTR className);
// Has the icon view paint again (the colour changed).
void RepaintDesktopShell();
// Paints the icon view when it waits for painting and belongs to this thread.
void PaintDesktopShell();
// A top-level window of the desktop: class "Progman" or "WorkerW", any case.
bool IsDesktopClass(const char* className);
// A window of this process inside a top-level window of the desktop.
bool IsOnDesktop(HWND hwnd);

} // namespace Windowing

} // namespace Platform
