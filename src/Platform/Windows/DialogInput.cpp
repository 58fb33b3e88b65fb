/*
 * Plays a user's clicks, choices and slides on dialog controls: the control changes first, then
 * its parent gets the messages a real user's action would cause. A control that is disabled, or
 * lies in a disabled window, ignores them. The messages are sent, not posted, so the parent's
 * handler has finished when the function returns. Keys and closing go to the dialog itself.
 */
#include "Platform/Windows/DialogInput.h"

#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DialogKeys.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/WindowText.h"

#include <algorithm>

namespace Platform::Windowing {

namespace {

// Windows' default page of a trackbar: a fifth of its range.
constexpr int kTrackbarPageFraction = 5;

void Notify(HWND control, WORD code)
{
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

void SendScroll(HWND trackbar, WORD code, int position)
{
    const UINT message = (StyleOf(trackbar) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(GetParent(trackbar), message, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(trackbar));
}

int ScrolledPosition(const TrackbarState& state, WORD code)
{
    // A range of 0 to 100 gives pages of 20; a range of 0 to 3 divides to 0 and is raised to 1, so
    // that paging still moves. The result may leave the range, as 95 plus a page is 115, and
    // UserScroll clamps it.
    const int page = std::max(1, (state.maximum - state.minimum) / kTrackbarPageFraction);
    switch (code) {
    case TB_LINEUP:
        return state.position - 1;
    case TB_LINEDOWN:
        return state.position + 1;
    case TB_PAGEUP:
        return state.position - page;
    case TB_PAGEDOWN:
        return state.position + page;
    case TB_TOP:
        return state.minimum;
    case TB_BOTTOM:
        return state.maximum;
    default:
        return state.position;
    }
}

} // namespace

bool TakesInput(HWND window)
{
    if (!IsWindow(window))
        return false;
    for (HWND at = window; at; at = GetParent(at))
        if (!IsWindowEnabled(at))
            return false;
    return true;
}

void UserClick(HWND button)
{
    if (!TakesInput(button))
        return;
    const DWORD type = ButtonType(button);
    if (type == BS_GROUPBOX)
        return;
    if (type == BS_AUTOCHECKBOX) {
        // Toggled before BN_CLICKED, so a handler that reads the check finds the new one. The
        // other kinds that get this far only send the click.
        ControlStates::Instance().With<ButtonState>(button, [](ButtonState& state) {
            state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        });
        NotifyWindowChanged(button);
    }
    Notify(button, BN_CLICKED);
}

void UserChoose(HWND comboBox, int index)
{
    if (!TakesInput(comboBox))
        return;
    // CB_SETCURSEL does not notify the parent by itself, hence the two codes below. An index
    // without an item gives CB_ERR and causes no notification.
    if (SendMessageA(comboBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == CB_ERR)
        return;
    Notify(comboBox, CBN_SELCHANGE);
    Notify(comboBox, CBN_SELENDOK);
}

void UserSlide(HWND trackbar, int position)
{
    if (!TakesInput(trackbar))
        return;
    const int clamped = ClampedTrackbarPosition(trackbar, position);
    // Set before the scroll messages, so a handler finds the same position in the trackbar as in
    // the high word of TB_THUMBTRACK. TB_ENDTRACK then marks the end of the movement.
    SendMessageA(trackbar, TBM_SETPOS, TRUE, clamped);
    SendScroll(trackbar, TB_THUMBTRACK, clamped);
    SendScroll(trackbar, TB_ENDTRACK, 0);
}

void UserScroll(HWND trackbar, WORD code)
{
    if (!TakesInput(trackbar))
        return;
    const int wanted = ControlStates::Instance().With<TrackbarState>(
        trackbar, [&](TrackbarState& state) { return ScrolledPosition(state, code); });
    SendMessageA(trackbar, TBM_SETPOS, TRUE, ClampedTrackbarPosition(trackbar, wanted));
    // Unlike TB_THUMBTRACK, these codes carry no position; a handler asks the trackbar, which
    // already holds the new one.
    SendScroll(trackbar, code, 0);
    SendScroll(trackbar, TB_ENDTRACK, 0);
}

void UserSelect(HWND listView, int item, bool selected)
{
    if (TakesInput(listView))
        SelectListViewItem(listView, item, selected);
}

bool UserKey(HWND dialog, int virtualKey)
{
    return HandleDialogKey(dialog, virtualKey);
}

void UserClose(HWND dialog)
{
    if (IsWindow(dialog))
        SendMessageA(dialog, WM_CLOSE, 0, 0);
}

} // namespace Platform::Windowing
