// Window classes and the shared icons, cursors and brushes they name.
//
// A class is registered per process; its name compares without case. Icons,
// cursors and stock objects are tokens: nothing draws them, but the same name
// always gives the same handle, and an icon of a module exists only when the
// module's resources hold it.
#pragma once

#include "Platform/Types.h"

using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_NOCLOSE = 0x0200;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
using LPWNDCLASSA = WNDCLASSA*;

// The class's atom (from 0xC000); 0 with ERROR_CLASS_ALREADY_EXISTS for a name
// already registered, ERROR_INVALID_PARAMETER without a name or a procedure.
ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST for an unknown class.
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);

inline ATOM RegisterClass(const WNDCLASSA* windowClass)
{
    return RegisterClassA(windowClass);
}

// Predefined icons and cursors (MAKEINTRESOURCE values).
inline LPCSTR PredefinedResource(WORD id)
{
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id));
}
inline constexpr WORD IDI_APPLICATION_ID = 32512;
inline constexpr WORD IDC_ARROW_ID = 32512;
inline constexpr WORD IDC_IBEAM_ID = 32513;
inline constexpr WORD IDC_WAIT_ID = 32514;
inline constexpr WORD IDC_CROSS_ID = 32515;
inline constexpr WORD IDC_HAND_ID = 32649;
inline const LPCSTR IDI_APPLICATION = PredefinedResource(IDI_APPLICATION_ID);
inline const LPCSTR IDC_ARROW = PredefinedResource(IDC_ARROW_ID);
inline const LPCSTR IDC_IBEAM = PredefinedResource(IDC_IBEAM_ID);
inline const LPCSTR IDC_WAIT = PredefinedResource(IDC_WAIT_ID);
inline const LPCSTR IDC_CROSS = PredefinedResource(IDC_CROSS_ID);
inline const LPCSTR IDC_HAND = PredefinedResource(IDC_HAND_ID);

// With a module: the icon of that name among the module's icon resources (group
// icons first), NULL with ERROR_RESOURCE_NAME_NOT_FOUND when it has none. Without
// a module: a predefined icon (IDI_APPLICATION).
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// Only the predefined cursors exist (hInstance NULL); anything else gives NULL
// with ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    return LoadIconA(instance, name);
}
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    return LoadCursorA(instance, name);
}

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// The object's handle; NULL for an index without a stock object.
HGDIOBJ GetStockObject(int i);
