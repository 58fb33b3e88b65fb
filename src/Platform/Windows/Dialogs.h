// Modal dialogs made from dialog templates, and the calls that reach their controls.
//
// A dialog is a window of class "#32770" whose children are its controls, made in
// template order, so GetWindow walks them in tab order. The template's dialog units
// become pixels by the dialog font's base units (GetDialogBaseUnits). The controls
// keep their state (CommonControls.h); code changes it with messages, a user through
// the dialog view (DialogView.h) or, in tests, Platform::DialogScript.
//
// DialogBoxParamA runs a modal loop: the owner is disabled meanwhile, the dialog is
// the active window, Enter clicks the focused push button or the default one, Esc
// and an unhandled WM_CLOSE give WM_COMMAND IDCANCEL, Tab moves the focus over the
// enabled tab stops and Space clicks the focused button. Without a view nobody sits
// in front of it: once nothing is queued or scripted, the dialog gets WM_CLOSE.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/DialogStyles.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Messages.h"

using DLGPROC = INT_PTR (*)(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Button notifications and states.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// The dialog's result. -1 with ERROR_RESOURCE_NAME_NOT_FOUND when the module has no
// such dialog template (RT_DIALOG) or it cannot be read. A WM_QUIT ends the loop,
// destroys the dialog and is posted again; the result is then 0.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
inline INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure,
                              LPARAM param)
{
    return DialogBoxParamA(instance, templateName, parent, procedure, param);
}
// Ends the modal loop of the dialog once its current message is handled.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
// BM_SETCHECK / BM_GETCHECK of the dialog's button.
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);

// A disabled window (WS_DISABLED) takes no input. Sends WM_ENABLE when the state
// changes; non-zero when the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);

// The base units of the dialog font: width in the low word, height in the high word.
LONG GetDialogBaseUnits();
// Dialog units of the dialog to pixels.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
