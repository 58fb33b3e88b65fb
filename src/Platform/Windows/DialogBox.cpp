/*
 * Runs a modal dialog from a resource template. The entry point creates a hidden window with its
 * controls, sends WM_INITDIALOG, disables the owner, shows the dialog and loops until its record
 * is marked ended. EndDialog sets only that mark and the result; the window is destroyed after the
 * loop. The loop takes window messages first, then scripted actions, then a view's idle time, and
 * closes the dialog when there is none of these.
 */
#include "Platform/Crash/CrashWatchdog.h"
#include "Platform/Files/Resources.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DialogInput.h"
#include "Platform/Windows/DialogKeys.h"
#include "Platform/Windows/DialogTemplate.h"
#include "Platform/Windows/DialogView.h"
#include "Platform/Windows/Dialogs.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/ModalDialogs.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/WindowText.h"

namespace Platform::Windowing {

namespace {

// How long the loop lets the view wait for the user before it looks again.
constexpr DWORD kViewIdleWait = 10;

// The dialog manager scales position and size each on its own, so a control's size
// does not depend on where it is.
RECT ToPixels(const DialogUnitRect& units)
{
    // Right and bottom carry width and height through the scaling. With a base unit 6 pixels wide,
    // x 1 and width 1 become 2 and 2, so right is 4; scaling the right edge itself would give 3
    // and a width of 1.
    const RECT scaled = DialogUnitsToPixels({units.x, units.y, units.cx, units.cy});
    return {scaled.left, scaled.top, scaled.left + scaled.right, scaled.top + scaled.bottom};
}

std::optional<DialogTemplate> LoadTemplate(HINSTANCE instance, LPCSTR name)
{
    const HRSRC resource = FindResourceA(instance, name, RT_DIALOG);
    if (!resource)
        return std::nullopt;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    return ReadDialogTemplate(data, SizeofResource(instance, resource));
}

// The dialog's window rectangle: its client area of the template's size, centred
// on the screen (DS_CENTER) or placed from the owner's client area.
RECT DialogWindowRect(const DialogTemplate& dialog, HWND owner)
{
    const RECT client = ToPixels(dialog.rect);
    RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
    // The frame grows outwards from a client area at 0,0, so left and top may turn negative and
    // only the differences are used. A window of 306 by 225 centred on a screen of 1024 by 768
    // starts at 359,271.
    AdjustWindowRectEx(&frame, dialog.style, FALSE, dialog.exStyle);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    POINT origin{client.left, client.top};
    if (dialog.style & DS_CENTER) {
        origin = {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
    } else if (owner) {
        ClientToScreen(owner, &origin);
    }
    return {origin.x, origin.y, origin.x + width, origin.y + height};
}

bool CreateControls(HWND dialog, HINSTANCE instance, const DialogTemplate& dialogTemplate)
{
    for (const DialogItemTemplate& item : dialogTemplate.items) {
        const RECT at = ToPixels(item.rect);
        // CreateWindowExA takes a child's control id in its menu argument. The first control that
        // fails stops the loop, and CreateDialogWindow then destroys the dialog with the controls
        // already made.
        const auto id = reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id));
        if (!CreateWindowExA(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                             at.left, at.top, at.right - at.left, at.bottom - at.top, dialog, id, instance,
                             nullptr))
            return false;
    }
    return true;
}

HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner,
                        DialogRecord record)
{
    const RECT at = DialogWindowRect(dialogTemplate, owner);
    // WS_VISIBLE is held back so that the procedure can fill the controls in WM_INITDIALOG before
    // the dialog shows, and WS_CHILD so that the window is top-level, with an owner instead of a
    // parent.
    const HWND dialog =
        CreateWindowExA(dialogTemplate.exStyle, kDialogClassName, dialogTemplate.caption.c_str(),
                        dialogTemplate.style & ~WS_VISIBLE & ~WS_CHILD, at.left, at.top, at.right - at.left,
                        at.bottom - at.top, owner, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    // Added before the controls exist, so that the record can be found while they are being
    // created.
    AddDialog(dialog, std::move(record));
    if (!CreateControls(dialog, instance, dialogTemplate)) {
        RemoveDialog(dialog);
        DestroyWindow(dialog);
        return nullptr;
    }
    return dialog;
}

// A dialog's owner is a top-level window.
HWND TopLevelOf(HWND window)
{
    while (window && GetParent(window))
        window = GetParent(window);
    // A null or dead handle gives null, and the dialog then has no owner.
    return IsWindow(window) ? window : nullptr;
}

bool Ended(HWND dialog)
{
    // A lost record or a destroyed window counts as ended too; otherwise the loop would wait for
    // an EndDialog that can no longer take effect.
    const auto record = DialogOf(dialog);
    return !record || record->ended || !IsWindow(dialog);
}

void PlayAction(HWND dialog, const DialogScript::Action& action)
{
    using DialogScript::ActionKind;
    // Key, Close and Run act on the dialog and leave this handle unused.
    const HWND control = GetDlgItem(dialog, action.control);
    switch (action.kind) {
    case ActionKind::Click:
        UserClick(control);
        break;
    case ActionKind::Choose:
        UserChoose(control, action.value);
        break;
    case ActionKind::Slide:
        UserSlide(control, action.value);
        break;
    case ActionKind::Select:
    case ActionKind::Deselect:
        UserSelect(control, action.value, action.kind == ActionKind::Select);
        break;
    case ActionKind::Key:
        UserKey(dialog, action.value);
        break;
    case ActionKind::Close:
        UserClose(dialog);
        break;
    case ActionKind::Run:
        action.run(dialog);
        break;
    }
}

// Nobody is in front of a headless dialog: once it has nothing left to do it is
// closed, and a dialog that ignores the close ends with IDCANCEL, so that no
// program waits for a user who is not there.
void CloseIdleDialog(HWND dialog)
{
    bool closeSent = false;
    // The mark is set first and the message sent outside the callback, because a WM_CLOSE handler
    // may call EndDialog, which changes the same record. The first idle turn thus sends WM_CLOSE,
    // and the next one, if the dialog is still open, ends it.
    ChangeDialog(dialog, [&](DialogRecord& record) {
        closeSent = record.closeSent;
        record.closeSent = true;
    });
    if (!closeSent)
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    else
        EndDialog(dialog, IDCANCEL);
}

// Handles the dialog manager's keys before the focused control sees them.
bool IsDialogKeyMessage(HWND dialog, const MSG& message)
{
    // Only the dialog and its direct children qualify. A true result keeps the message from being
    // translated and dispatched.
    if (message.message != WM_KEYDOWN || (message.hwnd != dialog && GetParent(message.hwnd) != dialog))
        return false;
    return HandleDialogKey(dialog, static_cast<int>(message.wParam));
}

// False when a WM_QUIT ended the loop (it is posted again).
bool RunModalLoop(HWND dialog)
{
    while (!Ended(dialog)) {
        MSG message;
        // The null window lets messages for this thread's other windows through as well. One
        // scripted action is played per turn, so messages it posts are handled before the next
        // action.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Posted again so that the caller's own loop sees the quit as well;
                // DialogBoxParamA then returns 0.
                PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            if (!IsDialogKeyMessage(dialog, message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else if (auto action = TakeScriptedAction(dialog)) {
            PlayAction(dialog, *action);
        } else if (IDialogView* view = ActiveDialogView()) {
            view->Idle(kViewIdleWait);
        } else {
            CloseIdleDialog(dialog);
        }
    }
    return true;
}

void FocusFirstTabStop(HWND dialog)
{
    const std::vector<HWND> stops = TabStops(dialog);
    if (!stops.empty())
        SetFocus(stops.front());
}

} // namespace

} // namespace Platform::Windowing

using namespace Platform::Windowing;

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    // A crash report's dialog waits for the user, however long that takes.
    Platform::Crash::DisarmWatchdogOnCrashingThread();
    EnsureDialogClasses();
    const auto dialogTemplate = LoadTemplate(hInstance, lpTemplateName);
    if (!dialogTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    std::optional<int> templateId;
    if (IS_INTRESOURCE(lpTemplateName))
        templateId = static_cast<int>(reinterpret_cast<uintptr_t>(lpTemplateName));
    DialogRecord record;
    record.procedure = lpDialogFunc;
    record.script = Platform::DialogScript::TakeScript(templateId);
    const HWND owner = TopLevelOf(hWndParent);
    // Read before the dialog exists, since showing it moves the focus; it is given back at the
    // end.
    const HWND ownerFocus = GetFocus();
    const HWND dialog = CreateDialogWindow(hInstance, *dialogTemplate, owner, std::move(record));
    if (!dialog)
        return -1;
    if (Platform::IDialogView* view = Platform::ActiveDialogView())
        view->DialogCreated(dialog);

    const std::vector<HWND> stops = TabStops(dialog);
    const HWND firstStop = stops.empty() ? nullptr : stops.front();
    // A nonzero answer asks for the default focus; zero means the procedure has placed it itself.
    // The tab stops are collected again, since the procedure may have changed the controls.
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), dwInitParam))
        FocusFirstTabStop(dialog);
    // Remembered so that an owner which was disabled before the call is not enabled after it.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    // The procedure may already have ended or shown the dialog during WM_INITDIALOG.
    if (!Ended(dialog) && !IsWindowVisible(dialog)) {
        // Activation focuses the dialog itself; the control chosen keeps the focus.
        const HWND focus = GetFocus();
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (focus && GetParent(focus) == dialog)
            SetFocus(focus);
    }

    const bool ended = RunModalLoop(dialog);
    const auto finished = DialogOf(dialog);
    const INT_PTR result = ended && finished ? finished->result : 0;
    // The owner is enabled before the dialog is destroyed, because Windows does not activate a
    // disabled window and would bring some other one forward.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) {
        if (Platform::IDialogView* view = Platform::ActiveDialogView())
            view->DialogDestroyed(dialog);
        DestroyWindow(dialog);
    }
    RemoveDialog(dialog);
    if (owner && IsWindow(owner)) {
        SetForegroundWindow(owner);
        if (IsWindow(ownerFocus))
            SetFocus(ownerFocus);
    }
    return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    // The latest call's result wins. A call during WM_INITDIALOG counts as well: the dialog is
    // then not shown by DialogBoxParamA and the loop runs no turn.
    const bool known = ChangeDialog(hDlg, [&](DialogRecord& record) {
        record.ended = true;
        record.result = nResult;
    });
    if (!known) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}
