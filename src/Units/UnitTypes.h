// The small types of units and their manager.
#pragma once

#include <cstdint>
#include <string>

enum class UnitState : int32_t { Moving = 1, Resolve = 2, Avoid = 3 };

enum class AccelerationType : int32_t { Automatic = 1, Manual = 2 };

// One behaviour of a unit: a Lua coroutine kept in the registry and under a global.
struct UnitCoroutine {
    std::string name;
    int ref = -1;
    // Set once a resume has reported false (an error, or a body that has returned): the
    // failure is logged once and the coroutine is left alone from then on.
    bool stopped = false;
};

// The process-wide switch of the manager's pairwise collision pass. While it is on, a
// unit's own path steps leave collisions to that pass. Off at start.
bool GetUnitCollisionsEnabled();
void SetUnitCollisionsEnabled(bool enabled);
