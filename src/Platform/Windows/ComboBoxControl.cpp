/*
 * Keeps a drop-down list's items and selection in the shared ControlStates table and answers the
 * CB_ messages from there. ComboBoxProcedure passes other messages to ControlDefault; for a combo
 * message it runs Handle under the table's lock, then notifies once the lock is free. Handle
 * returns the answer together with a flag that says whether to notify. Selection is an item index
 * or -1, and Insert and Delete move it so that it stays on the same item.
 */
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/WindowTable.h"

#include <cstring>
#include <string>

namespace Platform::Windowing {

namespace {

bool InRange(const ComboState& state, WPARAM index)
{
    // A negative index arrives as a huge unsigned value, so this one comparison rejects it too.
    return static_cast<size_t>(index) < state.items.size();
}

LRESULT Insert(ComboState& state, WPARAM at, LPARAM text)
{
    // The low 32 bits are read as signed, so -1 means append: with 3 items the index becomes 3,
    // the largest one accepted.
    const size_t index = static_cast<int>(at) < 0 ? state.items.size() : static_cast<size_t>(at);
    if (index > state.items.size())
        return CB_ERR;
    state.items.insert(state.items.begin() + static_cast<ptrdiff_t>(index),
                       ComboItem{text ? reinterpret_cast<LPCSTR>(text) : "", 0});
    // An item inserted at or before the selected one pushes it down: selection 2 with an insert at
    // 2 becomes 3. Without a selection, -1 stays below every index.
    if (state.selection >= static_cast<int>(index))
        ++state.selection;
    return static_cast<LRESULT>(index);
}

LRESULT Delete(ComboState& state, WPARAM index)
{
    if (!InRange(state, index))
        return CB_ERR;
    state.items.erase(state.items.begin() + static_cast<ptrdiff_t>(index));
    // Deleting the selected item clears the selection; deleting an earlier one moves it up, so 3
    // becomes 2.
    if (state.selection == static_cast<int>(index))
        state.selection = -1;
    else if (state.selection > static_cast<int>(index))
        --state.selection;
    return static_cast<LRESULT>(state.items.size());
}

LRESULT Select(ComboState& state, WPARAM index)
{
    if (!InRange(state, index)) {
        // An index out of range, -1 included, clears the selection, and the answer is CB_ERR even
        // when clearing was the wish.
        state.selection = -1;
        return CB_ERR;
    }
    state.selection = static_cast<int>(index);
    return state.selection;
}

LRESULT ItemText(const ComboState& state, WPARAM index, LPARAM buffer)
{
    if (!InRange(state, index))
        return CB_ERR;
    const std::string& text = state.items[index].text;
    if (buffer) // the caller's buffer holds CB_GETLBTEXTLEN + 1 bytes
        std::memcpy(reinterpret_cast<LPSTR>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

// The message's answer and whether it changed what the view shows.
struct Outcome {
    LRESULT result;
    bool changed;
};

Outcome Handle(ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
        return {Insert(state, static_cast<WPARAM>(-1), lParam), true};
    case CB_INSERTSTRING:
        return {Insert(state, wParam, lParam), true};
    case CB_DELETESTRING:
        return {Delete(state, wParam), true};
    case CB_RESETCONTENT:
        state = ComboState{};
        return {0, true};
    case CB_GETCOUNT:
        return {static_cast<LRESULT>(state.items.size()), false};
    case CB_SETCURSEL:
        return {Select(state, wParam), true};
    case CB_GETCURSEL:
        return {state.selection, false};
    case CB_SETITEMDATA:
        if (!InRange(state, wParam))
            return {CB_ERR, false};
        state.items[wParam].data = lParam;
        return {TRUE, false};
    case CB_GETITEMDATA:
        return {InRange(state, wParam) ? state.items[wParam].data : CB_ERR, false};
    case CB_GETLBTEXT:
        return {ItemText(state, wParam, lParam), false};
    case CB_GETLBTEXTLEN:
        // A zero buffer makes ItemText skip the copy and return just the length, without the
        // terminator.
        return {ItemText(state, wParam, 0), false};
    default:
        return {0, false};
    }
}

bool IsComboMessage(UINT message)
{
    return message >= CB_ADDSTRING && message <= CB_SETITEMDATA;
}

} // namespace

LRESULT ComboBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsComboMessage(message))
        return ControlDefault(hwnd, message, wParam, lParam);
    const Outcome outcome = ControlStates::Instance().With<ComboState>(
        hwnd, [&](ComboState& state) { return Handle(state, message, wParam, lParam); });
    // Handle also sets the flag when an insert, delete or select answers CB_ERR.
    if (outcome.changed)
        NotifyWindowChanged(hwnd);
    return outcome.result;
}

} // namespace Platform::Windowing
