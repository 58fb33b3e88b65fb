/*
 * Implements the list view control: its messages read and change a ListViewState with columns and
 * items that ControlStates holds for each window. ListViewProcedure passes the list view's own
 * messages to Handle, which works on the state inside a With callback and returns the result
 * together with a flag for a change. The window is notified after that callback has returned.
 * SelectListViewItem changes the selection directly, without a message, by the same steps. Both
 * read LVS_SINGLESEL from the window's style on each call and pass it down, since the state's
 * helpers don't know the window.
 */
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogControls.h"

#include <algorithm>
#include <cstring>

namespace Platform::Windowing {

namespace {

bool InRange(const ListViewState& state, WPARAM index)
{
    // A negative index becomes a huge size_t, so this one comparison rejects it as well.
    return static_cast<size_t>(index) < state.items.size();
}

void ApplyState(ListViewState& state, size_t index, UINT value, UINT mask, bool singleSelection)
{
    ListViewItem& item = state.items[index];
    // Only the bits in mask change: state 3 with mask 2 and value 0 becomes 1.
    item.state = (item.state & ~mask) | (value & mask);
    // The other rows lose their selection only when this call really selects the row, with
    // LVIS_SELECTED in both mask and value. Clearing a selection or changing other bits leaves
    // them alone.
    if (singleSelection && (mask & value & LVIS_SELECTED))
        for (size_t other = 0; other < state.items.size(); ++other)
            if (other != index)
                state.items[other].state &= ~LVIS_SELECTED;
}

LRESULT CopyText(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator, so long text is cut: "Hello" into a buffer of 4 gives
    // "Hel" and the result 3.
    const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

LRESULT InsertColumn(ListViewState& state, WPARAM at, const LVCOLUMNA* column)
{
    if (!column)
        return -1;
    // A position past the end appends: with 2 columns, position 9 becomes index 2, which is also
    // the result.
    const size_t index = std::min(static_cast<size_t>(at), state.columns.size());
    ListViewColumn added;
    if ((column->mask & LVCF_TEXT) && column->pszText)
        added.text = column->pszText;
    if (column->mask & LVCF_WIDTH)
        added.width = column->cx;
    state.columns.insert(state.columns.begin() + static_cast<ptrdiff_t>(index), added);
    return static_cast<LRESULT>(index);
}

LRESULT InsertItem(ListViewState& state, const LVITEMA* item, bool singleSelection)
{
    // An insert makes a whole row, so a subitem is refused, and a negative position isn't clamped
    // to the start but fails with -1.
    if (!item || item->iItem < 0 || item->iSubItem != 0)
        return -1;
    const size_t index = std::min(static_cast<size_t>(item->iItem), state.items.size());
    ListViewItem added;
    if ((item->mask & LVIF_TEXT) && item->pszText)
        added.text = item->pszText;
    if (item->mask & LVIF_PARAM)
        added.param = item->lParam;
    state.items.insert(state.items.begin() + static_cast<ptrdiff_t>(index), added);
    // The state comes after the insertion because ApplyState finds the row by its index and may
    // have to deselect the rows around it.
    if (item->mask & LVIF_STATE)
        ApplyState(state, index, item->state, item->stateMask, singleSelection);
    return static_cast<LRESULT>(index);
}

LRESULT GetItem(const ListViewState& state, LVITEMA* item)
{
    if (!item || !InRange(state, static_cast<WPARAM>(item->iItem)))
        return FALSE;
    const ListViewItem& source = state.items[static_cast<size_t>(item->iItem)];
    // The caller's mask chooses which fields are filled; the others keep what the caller had in
    // them.
    if (item->mask & LVIF_STATE)
        item->state = source.state & item->stateMask;
    if (item->mask & LVIF_TEXT)
        CopyText(source.text, item->pszText, item->cchTextMax);
    if (item->mask & LVIF_PARAM)
        item->lParam = source.param;
    return TRUE;
}

LRESULT SetItemState(ListViewState& state, WPARAM index, const LVITEMA* item, bool singleSelection)
{
    if (!item)
        return FALSE;
    // Index -1 means every row. The single-selection rule is off for this loop, since otherwise
    // each selected row would deselect the one before it and only the last would stay selected.
    if (static_cast<int>(index) == -1) {
        for (size_t i = 0; i < state.items.size(); ++i)
            ApplyState(state, i, item->state, item->stateMask, false);
        return TRUE;
    }
    if (!InRange(state, index))
        return FALSE;
    ApplyState(state, index, item->state, item->stateMask, singleSelection);
    return TRUE;
}

// The text's width in the list's font: its characters at the font's average width.
LRESULT StringWidth(LPARAM text)
{
    if (!text)
        return 0;
    // Every character counts the same: 5 characters at an average width of 6 give 30.
    return static_cast<LRESULT>(std::strlen(reinterpret_cast<LPCSTR>(text))) * DialogBaseUnits().cx;
}

// What a message returns and whether the window must be told of a change; the two are separate
// because the notification waits until the state callback is over.
struct Outcome {
    LRESULT result;
    bool changed;
};

Outcome Handle(ListViewState& state, UINT message, WPARAM wParam, LPARAM lParam, bool singleSelection)
{
    // Only the item messages use this view of lParam. For others it is something else, such as a
    // column or a mask, so it must not be followed before the switch.
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    switch (message) {
    case LVM_GETITEMCOUNT:
        return {static_cast<LRESULT>(state.items.size()), false};
    case LVM_GETSELECTEDCOUNT:
        return {std::count_if(state.items.begin(), state.items.end(),
                              [](const ListViewItem& i) { return (i.state & LVIS_SELECTED) != 0; }),
                false};
    case LVM_INSERTCOLUMNA:
        return {InsertColumn(state, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam)), true};
    case LVM_GETCOLUMNWIDTH:
        return {wParam < state.columns.size() ? state.columns[wParam].width : 0, false};
    case LVM_INSERTITEMA:
        return {InsertItem(state, item, singleSelection), true};
    case LVM_DELETEITEM:
        if (!InRange(state, wParam))
            return {FALSE, false};
        // The rows behind the deleted one move up, so indexes a caller kept for them are now one
        // too high.
        state.items.erase(state.items.begin() + static_cast<ptrdiff_t>(wParam));
        return {TRUE, true};
    case LVM_DELETEALLITEMS:
        state.items.clear();
        return {TRUE, true};
    case LVM_GETITEMA:
        return {GetItem(state, item), false};
    case LVM_SETITEMSTATE:
        return {SetItemState(state, wParam, item, singleSelection), true};
    case LVM_GETITEMSTATE:
        // Here lParam is the mask of the state bits wanted; a row that doesn't exist has none of
        // them.
        return {InRange(state, wParam) ? static_cast<LRESULT>(state.items[wParam].state & lParam) : 0, false};
    case LVM_GETITEMTEXTA:
        if (!item || !InRange(state, wParam))
            return {0, false};
        return {CopyText(state.items[wParam].text, item->pszText, item->cchTextMax), false};
    default:
        return {0, false};
    }
}

} // namespace

void SelectListViewItem(HWND listView, int index, bool selected)
{
    const bool single = (StyleOf(listView) & LVS_SINGLESEL) != 0;
    const bool changed = ControlStates::Instance().With<ListViewState>(listView, [&](ListViewState& state) {
        // An index without a row changes nothing, and the false result also keeps the window from
        // being notified.
        if (!InRange(state, static_cast<WPARAM>(index)))
            return false;
        ApplyState(state, static_cast<size_t>(index), selected ? LVIS_SELECTED : 0, LVIS_SELECTED, single);
        return true;
    });
    if (changed)
        NotifyWindowChanged(listView);
}

LRESULT ListViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Measuring text needs no list state, so it is answered before the state is looked up.
    if (message == LVM_GETSTRINGWIDTHA)
        return StringWidth(lParam);
    // Messages outside this range never reach Handle; one added there with a number above
    // LVM_GETSELECTEDCOUNT needs the bound raised. A number inside the range that Handle doesn't
    // know gives 0, not ControlDefault.
    if (message < LVM_FIRST || message > LVM_GETSELECTEDCOUNT)
        return ControlDefault(hwnd, message, wParam, lParam);
    const bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    const Outcome outcome = ControlStates::Instance().With<ListViewState>(
        hwnd, [&](ListViewState& state) { return Handle(state, message, wParam, lParam, single); });
    if (outcome.changed)
        NotifyWindowChanged(hwnd);
    return outcome.result;
}

} // namespace Platform::Windowing
