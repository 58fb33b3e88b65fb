// The X11 window behind a window of the layer, for the rendering backend, and
// the test hooks that drive the X server side.
//
// The process has a display when GLIMM_DISPLAY is not "none" and names an X
// display, or is unset and DISPLAY does. The connection follows a change of
// GLIMM_DISPLAY at the next window call.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// Xlib's Display* and Window, without the Xlib header.
struct NativeWindow {
    void* display;
    unsigned long window;
};

// The X window of a top-level window (made now, unmapped, when the window is not
// shown yet); nothing without a display, for a child window or an unknown one.
// The shell's top-level windows ("Progman", "WorkerW") share the desktop's X
// window; a window inside them has its own X window inside that one.
std::optional<NativeWindow> GetNativeWindow(HWND hwnd);

// Closes the connection to the X server and forgets every X window; the next
// window call connects again.
void ReconnectDisplay();

namespace NativeTest {

// What the X server knows of a window's X window.
struct Geometry {
    int x;
    int y;
    unsigned width;
    unsigned height;
    bool mapped;
};
std::optional<Geometry> QueryGeometry(HWND hwnd);

// Has the X server deliver a key press or release of the key with that
// virtual-key code to the window's X window, as a keyboard would; returns once
// the server has handled it. False without an X window.
bool SendKey(HWND hwnd, int virtualKey, bool down);
// The window manager's close request (WM_DELETE_WINDOW).
bool RequestClose(HWND hwnd);

// Through XTest, as a user would: a left click at a point of the screen (the
// pointer stays there), and a key press and release for whichever window has the
// keyboard. False without a display.
bool Click(POINT screen);
bool PressKey(int virtualKey);

// The X window of a window of the session (this process's or, from its record,
// another's), and the X window the server has as its parent.
std::optional<unsigned long> WindowOf(HWND hwnd);
std::optional<unsigned long> ParentOf(HWND hwnd);
// A pixel of the window's X window as the server holds it, X8R8G8B8.
std::optional<uint32_t> ReadPixel(HWND hwnd, POINT point);

// The names in an ATOM property of the window's X window; none without one.
std::vector<std::string> AtomNames(HWND hwnd, const char* property);

// The screen's pixels in the area, as X8R8G8B8 with the top row first.
struct Capture {
    unsigned width;
    unsigned height;
    std::vector<uint32_t> pixels;
};
std::optional<Capture> CaptureScreen(RECT area);

} // namespace NativeTest

} // namespace Platform
