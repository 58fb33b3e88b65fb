/*
 * Turns the dialog manager's keys into clicks, commands and focus moves. HandleDialogKey first
 * checks that the dialog takes input, then picks the action. A focused button is pressed through
 * UserClick, while the default and Cancel buttons are reached by id, with a WM_COMMAND sent
 * straight to the dialog.
 */
#include "Platform/Windows/DialogKeys.h"

#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DialogInput.h"
#include "Platform/Windows/DialogStyles.h"
#include "Platform/Windows/Dialogs.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/WindowText.h"

#include <algorithm>

namespace Platform::Windowing {

namespace {

bool IsInDialog(HWND dialog, HWND window)
{
    // Only direct children of the dialog count; a null focus is outside it.
    return window && GetParent(window) == dialog;
}

void SendButtonCommand(HWND dialog, int id)
{
    const HWND button = GetDlgItem(dialog, id);
    // A disabled button swallows the command, but a missing one does not: the dialog then gets
    // WM_COMMAND with a null lParam, so Esc also works in a dialog without a Cancel button.
    if (button && !TakesInput(button))
        return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The focused push button, else the default button, else IDOK.
void PressEnter(HWND dialog)
{
    const HWND focus = GetFocus();
    if (IsInDialog(dialog, focus) && IsPushButton(focus)) {
        UserClick(focus);
        return;
    }
    // The answer carries the id in the low word and DC_HASDEFID in the high word: 0x534B0001 means
    // button 1. Without that mark the low word is not used.
    const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    SendButtonCommand(dialog, HIWORD(static_cast<uintptr_t>(defaultId)) == DC_HASDEFID
                                  ? LOWORD(static_cast<uintptr_t>(defaultId))
                                  : IDOK);
}

void MoveFocus(HWND dialog)
{
    const std::vector<HWND> stops = TabStops(dialog);
    if (stops.empty())
        return;
    const auto at = std::find(stops.begin(), stops.end(), GetFocus());
    // From the last stop the focus wraps to the first, and a focus that is on no stop goes there
    // too. The test for end() must come first, since at + 1 is not valid on it.
    const HWND next = at == stops.end() || at + 1 == stops.end() ? stops.front() : *(at + 1);
    SetFocus(next);
    NotifyWindowChanged(next);
}

} // namespace

std::vector<HWND> TabStops(HWND dialog)
{
    std::vector<HWND> stops;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((StyleOf(child) & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE) &&
            IsWindowEnabled(child))
            stops.push_back(child);
    return stops;
}

void SendCancel(HWND dialog)
{
    SendButtonCommand(dialog, IDCANCEL);
}

bool HandleDialogKey(HWND dialog, int virtualKey)
{
    // A disabled dialog still consumes Enter, Esc and Tab without acting on them, while Space is
    // reported as not handled.
    if (!TakesInput(dialog))
        return virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_TAB;
    switch (virtualKey) {
    case VK_RETURN:
        PressEnter(dialog);
        return true;
    case VK_ESCAPE:
        SendCancel(dialog);
        return true;
    case VK_TAB:
        MoveFocus(dialog);
        return true;
    case VK_SPACE:
        // Space accepts what IsButton accepts, where Enter asks for IsPushButton; other focused
        // controls keep their Space.
        if (!IsInDialog(dialog, GetFocus()) || !IsButton(GetFocus()))
            return false;
        UserClick(GetFocus());
        return true;
    default:
        return false;
    }
}

} // namespace Platform::Windowing
