// What a user does to a dialog, as the dialog view and Platform::DialogScript do it:
// the control changes first, then its parent hears of it as from a user. A control
// or dialog that is disabled takes nothing.
#pragma once

#include "Platform/Types.h"

namespace Platform::Windowing {

// A button: an auto check box toggles, then the dialog gets BN_CLICKED.
void UserClick(HWND button);
// A drop-down list's item: CBN_SELCHANGE, then CBN_SELENDOK.
void UserChoose(HWND comboBox, int index);
// A trackbar's thumb dragged to the position (clamped): WM_HSCROLL with
// TB_THUMBTRACK, then TB_ENDTRACK.
void UserSlide(HWND trackbar, int position);
// A trackbar moved by a key (TB_LINEUP, TB_PAGEDOWN, TB_TOP, ...), then TB_ENDTRACK.
void UserScroll(HWND trackbar, WORD code);
void UserSelect(HWND listView, int item, bool selected);
// Enter, Esc, Tab and Space as the dialog manager handles them; false for other keys.
bool UserKey(HWND dialog, int virtualKey);
// The close box: WM_CLOSE.
void UserClose(HWND dialog);

// Whether the window and its dialog take input now.
bool TakesInput(HWND window);

} // namespace Platform::Windowing
