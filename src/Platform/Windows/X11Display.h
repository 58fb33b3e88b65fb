// The X server behind the window layer, when the process has one: DISPLAY opens
// and GLIMM_DISPLAY is not "none". Visible top-level windows get an X window of
// their rectangle; the X window's input and close requests come back as window
// messages. Without a display every call here does nothing.
#pragma once

#include "Platform/Types.h"

#include <optional>

namespace Platform::Windowing {

struct ScreenSize {
    UINT width;
    UINT height;
};

// The default screen's size; nothing without a display.
std::optional<ScreenSize> X11ScreenSize();
// Brings the window's X window in line with the table: created, mapped or
// unmapped, moved and sized; topmost full-screen windows ask for full screen.
void SyncNativeWindow(HWND hwnd);
void DestroyNativeWindow(HWND hwnd);
// Turns the X events that arrived into window messages.
void PumpNativeEvents();

} // namespace Platform::Windowing
