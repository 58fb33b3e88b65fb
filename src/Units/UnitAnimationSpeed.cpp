// Animations whose playback speed follows the unit's walking speed: at the reference
// speed (and scale 1) they play at their own pace.
#include "Units/Unit.h"

#include "Units/AnimationController.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>

namespace {

// A tiny reference speed would make the playback speed explode.
constexpr float kLeastReferenceSpeed = 0.001f;

} // namespace

bool CUnit::AddSpeedDependentAnimation(float referenceSpeed, const std::string& name)
{
    if (!(referenceSpeed > 0.0f)) {
        LogPrintf("Failed to add speed dependent animation, unit speed must be > 0.\n");
        return false;
    }
    referenceSpeed = std::max(referenceSpeed, kLeastReferenceSpeed);
    AnimationController::Entry* entry = m_pAnimationController->FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf("Failed to add speed dependent animation, no animation with name %s at unit %s.\n",
                  name.c_str(), m_Name.c_str());
        return false;
    }
    const auto known = std::find_if(m_SpeedDependentAnimations.begin(), m_SpeedDependentAnimations.end(),
                                    [entry](const auto& added) { return added.animation == entry; });
    if (known != m_SpeedDependentAnimations.end())
        known->referenceSpeed = referenceSpeed;
    else
        m_SpeedDependentAnimations.push_back({entry, referenceSpeed});
    return true;
}

void CUnit::UpdateSpeedDependentAnimations()
{
    for (const SpeedDependentAnimation& added : m_SpeedDependentAnimations) {
        float playback = m_fSpeed / added.referenceSpeed;
        if (m_fScale > 0.0f)
            playback /= m_fScale;
        // A playing current entry takes the new speed at once.
        m_pAnimationController->SetEntrySpeed(added.animation, playback);
    }
}
