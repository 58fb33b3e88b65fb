// A meeting of two units that the manager's collision pass foresaw, and how far its
// resolution has come. The units are borrowed: the manager drops a unit's records when
// the unit leaves its list.
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>

class CUnit;

struct UnitCollision {
    enum State : int32_t { kNew = 0, kResolving = 1, kWaiting = 2 };

    // The earlier of the two in the manager's list.
    CUnit* unitA = nullptr;
    CUnit* unitB = nullptr;
    // Where they meet.
    D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
    int32_t state = kNew;
    // Manager time when resolving began.
    float startTime = 0.0f;
    // The longer of the two units' times to the point.
    float duration = 0.0f;

    bool Involves(const CUnit* unit) const { return unitA == unit || unitB == unit; }
};
