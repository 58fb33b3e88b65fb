// What the controls of dialogs hold beyond their window: a check state, list items,
// a trackbar's range and position. One table for every control of the process, so
// the view reads the same state the messages change.
#pragma once

#include "Platform/Types.h"

#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace Platform::Windowing {

struct ButtonState {
    UINT check = 0;
};

struct ComboItem {
    std::string text;
    LPARAM data = 0;
};
struct ComboState {
    std::vector<ComboItem> items;
    int selection = -1;
};

// Windows' defaults: range 0 to 100, position 0.
struct TrackbarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

struct ListViewColumn {
    std::string text;
    int width = 0;
};
struct ListViewItem {
    std::string text;
    UINT state = 0;
    LPARAM param = 0;
};
struct ListViewState {
    std::vector<ListViewColumn> columns;
    std::vector<ListViewItem> items;
};

using ControlState = std::variant<std::monostate, ButtonState, ComboState, TrackbarState, ListViewState>;

class ControlStates {
public:
    static ControlStates& Instance();

    // Runs `change` on the control's state of that kind (made on first use) under
    // the table's lock; `change` must not call a window procedure.
    template <class State, class Change> auto With(HWND control, Change&& change)
    {
        std::lock_guard lock(m_mutex);
        ControlState& state = m_states[reinterpret_cast<uintptr_t>(control)];
        if (!std::holds_alternative<State>(state))
            state = State{};
        return change(std::get<State>(state));
    }
    // A copy, for readers outside the control's thread.
    ControlState Snapshot(HWND control);
    void Forget(HWND control);

private:
    std::mutex m_mutex;
    std::map<uintptr_t, ControlState> m_states;
};

} // namespace Platform::Windowing
