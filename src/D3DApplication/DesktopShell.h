// The shell windows of the desktop the embedded wallpaper route works with, and the
// message that makes the shell rebuild its desktop windows.
#pragma once

#include "Platform/Types.h"

inline constexpr const char* kProgramManagerClass = "Progman";
inline constexpr const char* kProgramManagerTitle = "Program Manager";
inline constexpr const char* kWorkerWindowClass = "WorkerW";
inline constexpr const char* kDesktopViewClass = "SHELLDLL_DefView";

// Sent to the program manager with wParam 13: lParam 0 and 1 make it build the
// window behind the desktop icons, lParam 1 alone draws the desktop again.
inline constexpr UINT kDesktopShellMessage = 0x052C;
inline constexpr WPARAM kDesktopShellWParam = 0x0D;
inline constexpr LPARAM kDesktopShellSpawn = 0;
inline constexpr LPARAM kDesktopShellRefresh = 1;
