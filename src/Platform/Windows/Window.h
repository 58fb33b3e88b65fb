// Windows: creation from a registered class, destruction, visibility, position,
// the window procedure's defaults and the searches over the windows of the session.
//
// Every window belongs to the thread that created it; its messages go to that
// thread's queue (Messages.h). Handles are unique across the processes of a
// session, and the top-level windows of every process are visible to FindWindowA
// and reachable by PostMessageA. A visible top-level window is also a real window
// on the X server when the process has a display (NativeWindow.h); otherwise
// nothing is drawn, but sizes, styles and visibility are kept and reported.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/WindowText.h"
#include "Platform/Windows/WindowClass.h"

using COLORREF = DWORD;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// The position or size of CreateWindowExA that lets the system choose.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTA = CREATESTRUCTA*;

// Sends WM_NCCREATE and WM_CREATE (lParam: the CREATESTRUCTA) before it returns;
// a procedure answering FALSE to the first or -1 to the second destroys the window
// and the call gives NULL. A window created with WS_VISIBLE is shown at once.
// NULL with ERROR_CANNOT_FIND_WND_CLASS for an unknown class,
// ERROR_INVALID_WINDOW_HANDLE for a parent that is not a window and
// ERROR_TLW_WITH_WSCHILD for WS_CHILD without a parent. The parent may be a window
// of another process of the session: the child lives here and is destroyed when
// that window goes (ForeignParents.h).
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                           param);
}
inline HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                           int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                           param);
}

// DestroyWindow (WindowText.h) sends WM_DESTROY to the window and then to its
// descendants while they still exist, removes them, and drops the messages still
// queued for them.

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// Whether the window was visible before the call. Sends WM_SHOWWINDOW when the
// visibility changes; showing makes the window need painting. SW_SHOWMAXIMIZED
// sizes a top-level window to its monitor; minimising hides it.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Sends WM_PAINT at once when the window needs painting.
BOOL UpdateWindow(HWND hWnd);
// Minimises (hides) the window; it is not destroyed.
BOOL CloseWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);

// SetWindowPos insertion points and flags.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

// Moves, sizes and re-orders the window. WM_WINDOWPOSCHANGING (unless
// SWP_NOSENDCHANGING) lets the procedure change the WINDOWPOS before it is applied;
// WM_WINDOWPOSCHANGED, then WM_MOVE and WM_SIZE for what changed, follow.
// hWndInsertAfter may be a sibling, HWND_TOP, HWND_BOTTOM, HWND_TOPMOST or
// HWND_NOTOPMOST.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);

// GetWindowLongA / SetWindowLongA indexes.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWL_ID = -12;

// Only the indexes above; others give 0 with ERROR_INVALID_INDEX. GWL_WNDPROC,
// GWL_HINSTANCE and GWL_HWNDPARENT need a pointer: use the *Ptr forms.
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
inline LONG GetWindowLong(HWND window, int index)
{
    return GetWindowLongA(window, index);
}

// The window's rectangle in screen coordinates, and its client area's size.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// Left and top are 0; right and bottom the size of the area inside the frame.
// Answers for windows of other processes too, as GetParent and GetClassNameA do.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
// Grows a client rectangle by the frame the style gives (caption, borders, menu).
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);

// Layered windows.
inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;
// FALSE with ERROR_INVALID_PARAMETER unless the window has WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);

// Painting: a window that needs painting gets WM_PAINT when its thread's queue
// has nothing else for it.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;
// A null window stands for the desktop: every top-level window of the process.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// Whether the window needs painting; the rectangle is its whole client area.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);

// The window the user works with: the last top-level window shown or activated.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetActiveWindow();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// The desktop: a window of the whole virtual screen that is no top-level window
// of any process.
HWND GetDesktopWindow();

// The default handling of a message: WM_CLOSE destroys the window, WM_PAINT
// validates it, WM_SETTEXT and WM_GETTEXT reach the text, WM_SETICON keeps the
// icon, WM_NCHITTEST answers HTCLIENT, WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE,
// WM_ERASEBKGND fills a context of BeginPaint with the class brush and answers 1;
// everything else answers 0.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The first top-level window of the session with that class and title (a null
// argument matches any): this process's windows first, in z order, then those of
// the other processes of the session.
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
inline HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    return FindWindowA(className, windowName);
}
// The next child of hWndParent after hWndChildAfter (from the first when null)
// with that class and title, whichever process of the session made it. A null
// parent searches the top-level windows of the session, as FindWindowA does.
HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);

// The id of the thread that created the window (and of its process); 0 for a
// window that does not exist.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);

// Window enumeration: the callback gets each window and the caller's value;
// returning FALSE stops the walk, and the call then answers FALSE. The list is
// taken before the first call, so the callback may create or destroy windows.
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
// The top-level windows of every process of the session, newest first.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Every descendant of the window, whichever process made it: each child is followed
// by its own descendants. A null parent walks the top-level windows as EnumWindows.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
