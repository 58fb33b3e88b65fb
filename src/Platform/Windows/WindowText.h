// Windows as far as their texts and their parent/child order go: an in-process table
// of window objects keyed by HWND. Texts are single-byte (code page) text as the "A"
// functions take it. Children are kept in creation order, which is also the order
// GetWindow walks them (the tab order of a dialog's controls); a new top-level window
// comes first among the top-level windows. Windows with window procedures, messages
// and sizes grow from this table.
#pragma once

#include "Platform/Win32/LastError.h"
#include "Platform/Types.h"


// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Copies at most nMaxCount - 1 bytes of the text and a terminating zero; returns the
// number of bytes copied. 0 for an unknown window (ERROR_INVALID_WINDOW_HANDLE), a
// null buffer or nMaxCount below 1.
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
// The length of the text in bytes; 0 for an unknown window.
int GetWindowTextLengthA(HWND hWnd);
// A null text sets the empty text.
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);

// The first child of hWnd, or the first top-level window when hWnd is null.
HWND GetTopWindow(HWND hWnd);
// A sibling (GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV), the first child
// (GW_CHILD) or the owner (GW_OWNER: there are no owners here). Null when there is
// none; an unknown window sets ERROR_INVALID_WINDOW_HANDLE, an unknown relation
// ERROR_INVALID_PARAMETER.
HWND GetWindow(HWND hWnd, UINT uCmd);
// The parent of a child window; null for a top-level window.
HWND GetParent(HWND hWnd);
BOOL IsWindow(HWND hWnd);
// Destroys the window and all its descendants (see Platform/Windows/Window.h).
BOOL DestroyWindow(HWND hWnd);

namespace Platform {

// A window with a text, a child of parent (top-level when parent is null); null when
// parent is not a window (ERROR_INVALID_WINDOW_HANDLE). Stands in for the windows and
// dialog controls that code above the layer receives; it has no class or procedure.
HWND CreateTextWindow(HWND parent, const char* text);

} // namespace Platform
