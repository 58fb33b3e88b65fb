/*
 * Holds the process's one table of control states behind a mutex.
 */
#include "Platform/Windows/ControlStates.h"

namespace Platform::Windowing {

ControlStates& ControlStates::Instance()
{
    // Allocated once and never deleted, so controls can still reach it while static objects are
    // destroyed at exit.
    static ControlStates* states = new ControlStates;
    return *states;
}

ControlState ControlStates::Snapshot(HWND control)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_states.find(reinterpret_cast<uintptr_t>(control));
    // An unknown control gives the empty variant, and no entry is made for it.
    return found != m_states.end() ? found->second : ControlState{};
}

void ControlStates::Forget(HWND control)
{
    std::lock_guard lock(m_mutex);
    m_states.erase(reinterpret_cast<uintptr_t>(control));
}

} // namespace Platform::Windowing
