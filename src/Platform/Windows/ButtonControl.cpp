/*
 * Answers a button's messages: the check value is read and written through the shared
 * ControlStates table, BM_CLICK goes to UserClick and the rest to ControlDefault.
 */
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DialogInput.h"

namespace Platform::Windowing {

LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlStates& states = ControlStates::Instance();
    switch (message) {
    case BM_GETCHECK:
        return states.With<ButtonState>(hwnd, [](ButtonState& state) { return state.check; });
    case BM_SETCHECK:
        states.With<ButtonState>(hwnd, [&](ButtonState& state) { state.check = static_cast<UINT>(wParam); });
        // With has already released the table's lock here, so whatever the notification calls does
        // not run under it.
        NotifyWindowChanged(hwnd);
        return 0;
    case BM_CLICK:
        UserClick(hwnd);
        return 0;
    default:
        return ControlDefault(hwnd, message, wParam, lParam);
    }
}

} // namespace Platform::Windowing
