/*
 * Answers the trackbar messages from a TrackbarState held per window in ControlStates.
 * TrackbarProcedure runs Handle on that state, and Handle reports both the answer and whether a
 * setter ran, which decides if the window is notified. Each setter ends in Clamp, so the position
 * follows every change of range.
 */
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogControls.h"

#include <algorithm>

namespace Platform::Windowing {

namespace {

void Clamp(TrackbarState& state)
{
    // std::clamp needs its low bound not above its high one, so an inverted range collapses to the
    // minimum: 10 to 0 puts the position at 10.
    state.position = std::clamp(state.position, state.minimum, std::max(state.minimum, state.maximum));
}

struct Outcome {
    LRESULT result;
    bool changed;
};

Outcome Handle(TrackbarState& state, UINT message, LPARAM lParam)
{
    switch (message) {
    case TBM_GETPOS:
        return {state.position, false};
    case TBM_GETRANGEMIN:
        return {state.minimum, false};
    case TBM_GETRANGEMAX:
        return {state.maximum, false};
    case TBM_SETPOS:
        state.position = static_cast<int>(lParam);
        break;
    case TBM_SETRANGE:
        // The cast to SHORT restores the sign of each 16-bit half: 0xFFF6 becomes -10.
        state.minimum = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        state.maximum = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case TBM_SETRANGEMIN:
        state.minimum = static_cast<int>(lParam);
        break;
    case TBM_SETRANGEMAX:
        state.maximum = static_cast<int>(lParam);
        break;
    default:
        return {0, false};
    }
    Clamp(state);
    return {0, true};
}

} // namespace

int ClampedTrackbarPosition(HWND trackbar, int position)
{
    // Only computes; the stored position is not changed.
    return ControlStates::Instance().With<TrackbarState>(trackbar, [&](TrackbarState& state) {
        return std::clamp(position, state.minimum, std::max(state.minimum, state.maximum));
    });
}

LRESULT TrackbarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < TBM_GETPOS || message > TBM_SETRANGEMAX)
        return ControlDefault(hwnd, message, wParam, lParam);
    const Outcome outcome = ControlStates::Instance().With<TrackbarState>(
        hwnd, [&](TrackbarState& state) { return Handle(state, message, lParam); });
    if (outcome.changed)
        NotifyWindowChanged(hwnd);
    return outcome.result;
}

} // namespace Platform::Windowing
