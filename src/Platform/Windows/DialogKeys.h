// The keys the dialog manager takes before the focused control: Enter, Esc, Tab
// and Space.
#pragma once

#include "Platform/Windows/Messages.h"

#include <vector>

namespace Platform::Windowing {

// Handles the key for the dialog; false for a key the dialog manager leaves alone.
bool HandleDialogKey(HWND dialog, int virtualKey);
// WM_COMMAND IDCANCEL, unless the dialog's Cancel button is there and disabled.
void SendCancel(HWND dialog);
// The enabled tab-stop controls with WS_VISIBLE of the dialog in tab order.
std::vector<HWND> TabStops(HWND dialog);

} // namespace Platform::Windowing
