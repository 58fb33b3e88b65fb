// Tells a running renderer, full screen or behind the desktop icons, to read its
// settings again once the dialog has saved them.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/Window.h"

// What FindRendererWindow met while walking the session's windows; null for a
// window it did not meet.
struct RendererWindowSearch {
    HWND programManager = nullptr;
    HWND shellView = nullptr;
    HWND desktopListView = nullptr;
    HWND rendererWindow = nullptr;
};

// Posts the reload message to the renderer's window, or to every top-level window
// when there is none.
void NotifyRendererReload();
// The shell's desktop windows and the last renderer window met before the walk stops.
void FindRendererWindow(HWND* programManager, HWND* shellView, HWND* desktopListView, HWND* rendererWindow);
// The enumeration callbacks of FindRendererWindow; lParam is its RendererWindowSearch.
BOOL FindRendererWindowTopProc(HWND window, LPARAM lParam);
BOOL FindRendererWindowChildProc(HWND window, LPARAM lParam);
