// The look ahead along a path for other units.
#include "Units/Path.h"

#include "Units/UnitManager.h"

#include <algorithm>

// The loop flag stays in force here, unlike in EndsWithin, so a looping path carries the look
// ahead past its end to its beginning.
bool CPath::IsBlocked(const CUnit* unit, const UnitManager& manager, float maximumDistance, int count)
{
    if (maximumDistance < 0.0f)
        return true;
    if (count < 1)
        return false;
    const float step = std::min(GetLength(), maximumDistance) / static_cast<float>(count);
    float distance = 0.0f;
    for (int i = 1; i <= count; ++i) {
        distance += step;
        D3DXVECTOR3 probe = m_CurrentPosition;
        // On a loop this writes the wrapped distance back, and the next step goes on from there.
        if (!GetPosition(distance, probe))
            return true;
        if (manager.IsPositionOccupied(probe, unit))
            return true;
    }
    return false;
}
