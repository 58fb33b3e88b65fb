// The notification-area icon record (the ANSI form of NOTIFYICONDATA) that the
// wallpaper's tray icon keeps.
#pragma once

#include "Platform/Types.h"

struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    UINT uTimeoutOrVersion;
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
using NOTIFYICONDATA = NOTIFYICONDATAA;
