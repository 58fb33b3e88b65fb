// A unit's named animations: adding them on its objects, starting, stopping and
// querying them, and the animation it plays while another unit blocks it.
#include "Units/Unit.h"

#include "Units/AnimationController.h"

#include "Engine/Utils/Log/LogPrintf.h"

// Passes named animation requests on to the unit's controller, while the unit itself keeps two
// descriptions: the animation last started through the two start methods and the one to play when
// blocked. UpdateCollisionAnimation chooses between the two from flags that the collision code
// sets. The controller is used without a null check, so it must exist before these calls, and
// animations are added before they are started by name.
void CUnit::AddMatrixAnimation(const std::string& name, int32_t startFrame, int32_t endFrame)
{
    m_pAnimationController->AddMatrixAnimation(name, m_pDummyObject, startFrame, endFrame);
}

void CUnit::AddMeshAnimation(const std::string& name, int32_t startFrame, int32_t endFrame)
{
    m_pAnimationController->AddMeshAnimation(name, m_pMeshObject, startFrame, endFrame);
}

void CUnit::AddSkeletalAnimation(const std::string& name, const std::string& rootObjectName,
                                 const std::string& geometryObjectName, int32_t startFrame, int32_t endFrame)
{
    m_pAnimationController->AddSkeletalAnimation(name, startFrame, endFrame, m_pScene, rootObjectName,
                                                 geometryObjectName);
}

bool CUnit::StartUnblockedAnimation(const std::string& name, int32_t cycles, bool startChildAnimation,
                                    bool resetOnEnd)
{
    if (!m_pAnimationController->Start(0.0f, name, cycles, startChildAnimation, resetOnEnd)) {
        LogPrintf("\tFailed to start animation \"%s\" for unit \"%s\"\n", name.c_str(), m_Name.c_str());
        return false;
    }
    // Recorded only after the controller accepted the start: UpdateCollisionAnimation replays this
    // record when the unit comes free, so a failed request must not replace it.
    m_CurrentAnimation = {name, cycles, 0.0f, 0.0f, startChildAnimation, resetOnEnd, 0.0f};
    return true;
}

bool CUnit::StartUnblockedAnimationBlending(const std::string& name, int32_t cycles, float blendTime,
                                            bool startChildAnimation, bool resetOnEnd)
{
    if (!m_pAnimationController->StartBlended(blendTime, name, cycles, 0.0f, startChildAnimation,
                                              resetOnEnd)) {
        LogPrintf("\tFailed to start animation \"%s\" for unit \"%s\"\n", name.c_str(), m_Name.c_str());
        return false;
    }
    m_CurrentAnimation = {name, cycles, blendTime, 0.0f, startChildAnimation, resetOnEnd, 0.0f};
    return true;
}

void CUnit::StopAnimation(const std::string& name)
{
    // Only the controller is told; m_CurrentAnimation keeps its record.
    m_pAnimationController->Stop(name, false);
}

void CUnit::SetAnimationSpeed(const std::string& name, float speed)
{
    m_pAnimationController->SetAnimationSpeed(name, speed);
}

float CUnit::GetAnimationSpeed(const std::string& name) const
{
    const AnimationController::Entry* entry = m_pAnimationController->FindAnimation(name);
    // An unknown name reads as 0 here, while GetSetEntrySpeed answers 1 because its result is used
    // as a factor.
    return entry != nullptr ? entry->speed : 0.0f;
}

float CUnit::GetAnimationLength(const std::string& name)
{
    return m_pAnimationController->GetAnimationLength(name);
}

bool CUnit::IsAnimationStarted(const std::string& name)
{
    return m_pAnimationController->IsAnimationStarted(name);
}

bool CUnit::IsAnyAnimationStarted() const
{
    return m_pAnimationController->IsAnyAnimationPlaying();
}

void CUnit::SetCollisionExternalAnimation(const std::string& name, int32_t cycles, float blendTime,
                                          bool startChildAnimation, bool resetOnEnd)
{
    // Nothing starts yet; the description waits until UpdateCollisionAnimation finds the unit
    // stuck. SetUseAnimationSet(true) switches this off again, so the later of the two calls
    // decides.
    m_CollisionAnimation = {name, cycles, blendTime, 0.0f, startChildAnimation, resetOnEnd, 0.0f};
    m_bCollisionAnimationEnabled = true;
}

// The collision handling marks when the unit gets stuck and when it comes free; in
// between the collision animation plays, afterwards what played before comes back.
void CUnit::UpdateCollisionAnimation()
{
    if (!(m_bInCollision || m_bRestoreAnimation) || !m_bCollisionAnimationEnabled)
        return;
    // A pending restore goes first, even if the unit is stuck again by now. Clearing the flag
    // makes it a single restart rather than one at each update.
    if (m_bRestoreAnimation) {
        m_pAnimationController->Start(m_CurrentAnimation);
        m_bRestoreAnimation = false;
    } else if (!m_pAnimationController->IsAnimationStarted(m_CollisionAnimation.name)) {
        // Reached only while the animation is not running, otherwise each update would start it
        // over.
        m_pAnimationController->Start(m_CollisionAnimation);
    }
}
