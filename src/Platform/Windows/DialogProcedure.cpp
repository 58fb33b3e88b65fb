// The window procedure of the dialog class: the dialog's own procedure first, then
// the dialog manager's defaults.
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DialogKeys.h"
#include "Platform/Windows/ModalDialogs.h"
#include "Platform/Windows/WindowText.h"

namespace Platform::Windowing {

namespace {

// The template's default push button, when it has one.
WORD TemplateDefaultId(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsButton(child) && ButtonType(child) == BS_DEFPUSHBUTTON)
            return static_cast<WORD>(GetDlgCtrlID(child));
    return 0;
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        SendCancel(dialog);
        return 0;
    case DM_GETDEFID: {
        const auto record = DialogOf(dialog);
        const WORD id = record && record->defaultId ? record->defaultId : TemplateDefaultId(dialog);
        return id ? MAKELPARAM(id, DC_HASDEFID) : 0;
    }
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
        // The view follows the dialog's visibility and place (SetWindowPos moves it).
        NotifyWindowChanged(dialog);
        return 0;
    case DM_SETDEFID:
        return ChangeDialog(dialog,
                            [&](DialogRecord& record) { record.defaultId = static_cast<WORD>(wParam); });
    default:
        return ControlDefault(dialog, message, wParam, lParam);
    }
}

} // namespace

LRESULT DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const DLGPROC procedure = ProcedureOf(hwnd)) {
        // The answer of WM_INITDIALOG is the focus choice; any other non-zero answer
        // means the procedure handled the message.
        const INT_PTR answer = procedure(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG || answer != 0)
            return answer;
    }
    return DefaultDialogHandling(hwnd, message, wParam, lParam);
}

} // namespace Platform::Windowing
