/*
 * Puts a unit on one of its manager's named custom paths, directly or through a connecting path
 * from its present position; an unknown name is logged and leaves the unit's path as it was.
 */
#include "Units/Unit.h"

#include "Units/Path.h"
#include "Units/UnitManager.h"

#include "Engine/Utils/Log/LogPrintf.h"

void CUnit::SetCustomPath(const std::string& name)
{
    const CPath* path = m_pManager != nullptr ? m_pManager->GetCustomPath(name) : nullptr;
    if (path == nullptr) {
        LogPrintf("Failed to set custom path '%s' (doesn't exist)\n", name.c_str());
        return;
    }
    m_Path.Assign(*path);
    m_bArrived = false;
}

bool CUnit::BuildIntermediatePath(const std::string& name, float& value)
{
    CPath* target = m_pManager != nullptr ? m_pManager->GetCustomPath(name) : nullptr;
    if (target == nullptr) {
        LogPrintf("Error at function CUnit::BuildIntermediatePath, no path with name %s.\n", name.c_str());
        return false;
    }
    // Copied first, because the call below is also handed the caller's variable itself.
    const float blendLength = value;
    if (!m_Path.BuildIntermediatePath(m_fPathPosition, target, value, blendLength)) {
        LogPrintf("Error at function CUnit::BuildIntermediatePath failed to build path.\n");
        return false;
    }
    SetPositionOnPath(0.0f);
    return true;
}
