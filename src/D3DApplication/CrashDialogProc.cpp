/*
 * Runs the modal question of whether to send a crash report. ShowCrashDialog blocks until
 * CrashDialogProc ends the dialog, and the number given to EndDialog becomes its result.
 */
#include "CrashDialogProc.h"

#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/Window.h"

namespace {

constexpr float kScreenCentre = 0.5f;

void CentreOnPrimaryScreen(HWND dialog)
{
    RECT window{};
    GetWindowRect(dialog, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // On a screen 1920 wide, a dialog of 400 starts at 960 - 200 = 760.
    const int x =
        static_cast<int>(static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) * kScreenCentre) - width / 2;
    const int y =
        static_cast<int>(static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) * kScreenCentre) - height / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

INT_PTR CrashDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        CentreOnPrimaryScreen(dialog);
        return TRUE;
    case WM_COMMAND:
        // The low word is the control's id; the dialog manager sends Escape as IDCANCEL, which
        // counts as not sending.
        switch (LOWORD(wParam)) {
        case kSendReportButton:
            EndDialog(dialog, kSendReportButton);
            return TRUE;
        case kDontSendButton:
        case IDCANCEL:
            EndDialog(dialog, kDontSendButton);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, kDontSendButton);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR ShowCrashDialog()
{
    // If the dialog cannot be created the result is neither button's id, so callers should compare
    // with kSendReportButton rather than assume two answers.
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kCrashDialogId), nullptr,
                           &CrashDialogProc, 0);
}
