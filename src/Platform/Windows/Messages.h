// Window messages: one queue per thread, posted and sent messages, the quit
// message, timers and registered message names.
//
// A thread's queue exists from its first message call. PeekMessageA answers, in
// this order: sent messages from other threads (handled inside the call), posted
// messages (input included) in posting order, WM_QUIT, WM_PAINT for a window that
// needs painting, WM_TIMER for a timer that is due. Timers run on GetTickCount, so
// under Platform::TestClock they fire as the test advances the clock.
//
// Across the processes of a session a window handle names its process: posting
// or notifying a window of another process, or HWND_BROADCAST, sends the message
// over a datagram socket of that process in the session folder
// (GLIMM_OBJECTS_DIR); it arrives in the next PeekMessageA of the receiver.
// Pointers in wParam or lParam mean nothing in the other process.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"
#include "Platform/Windows/Window.h"

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_SETICON / WM_GETICON sizes.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// WM_SYSCOMMAND commands.
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_NCHITTEST answers.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;

// WM_MOUSEACTIVATE answers.
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Mouse-message key states (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Every top-level window of the session.
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);
// PeekMessageA's window filter for messages posted to the thread only.
inline const HWND HWND_MESSAGE_ONLY_FILTER = reinterpret_cast<HWND>(-1);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Word helpers of the message parameters.
constexpr WORD LOWORD(uintptr_t value) noexcept
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value) noexcept
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM value) noexcept
{
    return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(value)));
}
constexpr int GET_Y_LPARAM(LPARAM value) noexcept
{
    return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(value)));
}
constexpr LPARAM MAKELPARAM(int low, int high) noexcept
{
    return static_cast<LPARAM>(
        static_cast<DWORD>((static_cast<WORD>(low)) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)));
}
constexpr WPARAM MAKEWPARAM(int low, int high) noexcept
{
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(low, high)));
}

// PeekMessageA options.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// hWnd NULL: every message of the thread; a window: that window's messages (and
// its children's); HWND_MESSAGE_ONLY_FILTER (-1): thread messages only. A range
// of 0, 0 takes every message. WM_QUIT is answered once no posted message is
// left, and removed with PM_REMOVE.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits (in 1 ms steps, through Sleep, so the test clock moves) until a message
// comes; 0 for WM_QUIT, else non-zero.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Posts WM_CHAR (WM_SYSCHAR) for a key press that gives a character; TRUE for
// every key message.
BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window's procedure, or for WM_TIMER with a TIMERPROC in lParam the
// timer procedure; returns the procedure's result.
LRESULT DispatchMessageA(const MSG* lpMsg);
inline BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    return PeekMessageA(msg, window, filterMin, filterMax, remove);
}
inline BOOL GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    return GetMessageA(msg, window, filterMin, filterMax);
}
inline LRESULT DispatchMessage(const MSG* msg)
{
    return DispatchMessageA(msg);
}

// Queues the message for the window's thread. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist (a destroyed
// window's queued messages are dropped too). HWND_BROADCAST posts to every
// top-level window of the session; NULL posts to the calling thread.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(window, message, wParam, lParam);
}

// Calls the procedure of a window of the calling thread at once (procedures may
// send further messages from inside); a window of another thread handles it in
// that thread's next message call while the caller waits, handling the messages
// sent to its own thread meanwhile. A window of another process gets it as
// SendNotifyMessageA does, and the answer is 0. HWND_BROADCAST sends to every
// top-level window. 0 with ERROR_INVALID_WINDOW_HANDLE for a window that does
// not exist.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(window, message, wParam, lParam);
}

// SendMessageTimeoutA options.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
inline constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
// As SendMessageA, waiting at most uTimeout ms of real time for another thread;
// 0 with ERROR_TIMEOUT when it did not answer in time.
LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                            PDWORD_PTR lpdwResult);
// A window of the calling thread handles it at once; any other window (of any
// process of the session) in its thread's next message call; does not wait.
BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendNotifyMessageA(window, message, wParam, lParam);
}

// WM_QUIT with wParam nExitCode comes after the messages posted before it.
void PostQuitMessage(int nExitCode);

// The id of a message name, from 0xC000: one id per name (compared without case)
// in every process of the session. 0 with ERROR_INVALID_PARAMETER for an empty
// name.
UINT RegisterWindowMessageA(LPCSTR lpString);
inline UINT RegisterWindowMessage(LPCSTR name)
{
    return RegisterWindowMessageA(name);
}

// Timers: WM_TIMER (wParam the id, lParam the TIMERPROC) reaches the queue when
// the interval has passed since it was set or last delivered; a timer that is due
// is delivered once however late it is (no pile-up). With a window, nIDEvent is
// the id and setting it again replaces the timer; without one, the result is a
// new id for the calling thread. USER_TIMER_MINIMUM bounds short intervals.
using TIMERPROC = void (*)(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
