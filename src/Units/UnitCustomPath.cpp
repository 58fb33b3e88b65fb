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
