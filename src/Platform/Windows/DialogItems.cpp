// The calls that reach a dialog's controls, and the enabled state of windows.
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/WindowText.h"

using namespace Platform::Windowing;

namespace {

// GetDlgItem leaves this code as the last error when the dialog exists but has no such control.
constexpr DWORD kErrorControlIdNotFound = 1421;

} // namespace

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* dialog = table.Find(hDlg);
    if (!dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Looks at direct children in their stored order, so with duplicate ids the first one wins. A
    // child handle the table no longer knows is skipped.
    for (uintptr_t child : dialog->children)
        if (const WindowObject* control = table.Find(child); control && control->id == nIDDlgItem)
            return ToHwnd(child);
    SetLastError(kErrorControlIdNotFound);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    // An unknown window gives 0, the same answer as a control whose id is 0, and the last error
    // stays as it was.
    return window ? static_cast<int>(window->id) : 0;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // GetDlgItem has released the table's lock by the time it returns, so the message goes out
    // without it. A missing control gives 0, which looks the same as a control that answered 0.
    const HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessageA(control, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    return static_cast<BOOL>(
        SendDlgItemMessageA(hDlg, nIDDlgItem, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)));
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    const HWND button = GetDlgItem(hDlg, nIDButton);
    if (!button)
        return FALSE;
    SendMessageA(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    bool wasDisabled = false;
    {
        // The inner block ends the lock before WM_ENABLE is sent: the window's procedure may call
        // back into functions that take the same mutex, such as IsWindowEnabled.
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        WindowObject* window = table.Find(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (window->style & WS_DISABLED) != 0;
        if (bEnable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
    }
    // !bEnable is the new disabled state. Enabling a disabled window compares true with false and
    // sends WM_ENABLE; disabling it again compares true with true and sends nothing.
    if (wasDisabled != !bEnable) {
        SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        NotifyWindowChanged(hWnd);
    }
    // The result is the state before the call, not success: enabling an already enabled window
    // returns FALSE too.
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hWnd);
    // Tests the window's own style bit only; a disabled parent does not make its children report
    // as disabled.
    return window && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

LONG GetDialogBaseUnits()
{
    const SIZE base = DialogBaseUnits();
    // A base of 6 by 13 pixels comes out as 0x000D0006.
    return static_cast<LONG>(MAKELPARAM(base.cx, base.cy));
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    if (!IsWindow(hDlg) || !lpRect)
        return FALSE;
    *lpRect = DialogUnitsToPixels(*lpRect);
    return TRUE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    // The argument is ignored, so the classes it asks for make no difference to what is set up or
    // to the answer.
    EnsureDialogClasses();
    return TRUE;
}
