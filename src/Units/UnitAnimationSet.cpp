// The animation set: a queue of animations played one after another. Each one starts
// where the last one's overrun leaves it, and its progress sets the unit's speed between
// the two speeds given for its name.
#include "Units/Unit.h"

#include "Units/AnimationController.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>

namespace {

// UpdateAnimationSet drives the queue: it looks up the entry under the cursor, moves on through
// AdvanceAnimationSet when that entry ends, starts the next with StartSetAnimation and then writes
// m_fSpeed. When looping, the cursor walks round a fixed list; otherwise finished entries are
// erased from the front and the cursor stays at 0. The getters return references, so the name that
// stands for "nothing left" lives at file level rather than in a temporary.
const std::string kNoSetAnimation;

} // namespace

void CUnit::SetUseAnimationSet(bool on)
{
    // Switching the set off does not bring the collision animation back;
    // SetCollisionExternalAnimation has to be called again for that.
    m_bUseAnimationSet = on;
    // The set decides what plays; a collision must not cut in.
    if (on)
        m_bCollisionAnimationEnabled = false;
}

bool CUnit::AddAnimationToSet(const std::string& name)
{
    // Checked here because UpdateAnimationSet silently returns on a name the controller does not
    // know, and the queue would then never move past it.
    if (m_pAnimationController->FindAnimation(name) == nullptr) {
        LogPrintf("Error at CUnit::AddAnimationToSet failed to add animation %s to set,\n", name.c_str());
        LogPrintf(" animation with given name was not added to controller\n");
        return false;
    }
    m_AnimationSet.push_back(name);
    // Adding also rewinds: a looping set that stood at its third entry continues from the first.
    m_AnimationSetCursor = 0;
    return true;
}

void CUnit::ClearAnimationSet()
{
    m_AnimationSet.clear();
    m_AnimationSetCursor = 0;
}

void CUnit::SetAnimationSetLoop(bool on)
{
    m_bAnimationSetLoop = on;
    m_AnimationSetCursor = 0;
}

void CUnit::AddSetAnimationParameters(const std::string& name, float startSpeed, float endSpeed)
{
    m_SetAnimationParameters.insert_or_assign(name, std::make_pair(startSpeed, endSpeed));
}

const std::string& CUnit::AdvanceAnimationSet()
{
    if (m_bAnimationSetLoop) {
        // With three entries the cursor goes 0, 1, 2 and back to 0. An empty set ends at 0 as
        // well.
        if (++m_AnimationSetCursor >= m_AnimationSet.size())
            m_AnimationSetCursor = 0;
    } else {
        // The finished entry is the front one, since only the looping branch moves the cursor and
        // SetAnimationSetLoop resets it.
        if (!m_AnimationSet.empty())
            m_AnimationSet.erase(m_AnimationSet.begin());
        m_AnimationSetCursor = 0;
    }
    return GetCurrentSetAnimation();
}

const std::string& CUnit::GetCurrentSetAnimation() const
{
    return m_AnimationSetCursor < m_AnimationSet.size() ? m_AnimationSet[m_AnimationSetCursor]
                                                        : kNoSetAnimation;
}

size_t CUnit::GetNumAnimationsInSetName(const std::string& name) const
{
    size_t count = 0;
    // Counts the unbroken run from the cursor, without wrapping. For walk, walk, turn, walk with
    // the cursor at 0, "walk" gives 2 and "turn" gives 0.
    for (size_t index = m_AnimationSetCursor; index < m_AnimationSet.size(); ++index) {
        if (m_AnimationSet[index] != name)
            break;
        ++count;
    }
    return count;
}

float CUnit::GetSetEntrySpeed(const std::string& name) const
{
    const AnimationController::Entry* entry = m_pAnimationController->FindAnimation(name);
    return entry != nullptr ? entry->speed : 1.0f;
}

void CUnit::StartSetAnimation(const std::string& name, float startOffset)
{
    m_SetAnimation.name = name;
    // A single cycle, so that the animation ends and the set can move on; repeats are made by
    // queueing the name again.
    m_SetAnimation.cycles = 1;
    m_SetAnimation.blendTime = 0.0f;
    m_SetAnimation.startOffset = startOffset;
    m_SetAnimation.startChildAnimation = true;
    m_SetAnimation.resetOnEnd = false;
    m_pAnimationController->Start(m_SetAnimation);
    m_bSetAnimationRunning = true;
}

void CUnit::UpdateAnimationSet()
{
    if (!m_bUseAnimationSet || m_AnimationSet.empty())
        return;
    // Points into the set; taken again after every advance, which erases entries.
    const std::string* name = &GetCurrentSetAnimation();
    const AnimationController::Entry* entry = m_pAnimationController->FindAnimation(*name);
    if (entry == nullptr)
        return;
    const float frameTime = FrameTime();
    AnimationController& controller = *m_pAnimationController;
    if (controller.GetCurrent() != nullptr && controller.IsEntryPlaying(entry, true)) {
        const float remaining =
            controller.GetEntryLength(entry) * (1.0f - controller.GetEntryProgress(entry));
        if (frameTime > remaining) {
            // It ends within this frame: the next one takes up the overrun.
            m_bSetAnimationRunning = false;
            name = &AdvanceAnimationSet();
            if (name->empty())
                return;
            // With 0.10 s remaining and a frame of 0.12 s, the overrun is 0.02 s; at entry speed
            // 1.5 the next animation starts at 0.03.
            StartSetAnimation(*name, (frameTime - remaining) * GetSetEntrySpeed(*name));
        }
    } else {
        float startOffset = 0.0f;
        // The flag tells an animation that has ended from a set that has not started yet: the
        // first advances the queue, the second starts the current entry at offset 0.
        if (m_bSetAnimationRunning) {
            // It ended between two frames.
            const float overrun = controller.GetTime() - m_SetAnimation.startTime -
                                  controller.GetEntryLength(entry) + frameTime;
            startOffset = overrun * entry->speed;
            m_bSetAnimationRunning = false;
            name = &AdvanceAnimationSet();
            if (name->empty())
                return;
        }
        StartSetAnimation(*name, startOffset);
    }
    const float progress = controller.GetAnimationProgress(*name);
    // A name without given speeds gets the pair 0 and 0, so the unit stands still while it plays.
    auto parameters = m_SetAnimationParameters.find(*name);
    if (parameters == m_SetAnimationParameters.end())
        parameters = m_SetAnimationParameters.emplace(*name, std::make_pair(0.0f, 0.0f)).first;
    const auto [startSpeed, endSpeed] = parameters->second;
    // Speeds 1 and 3 at progress 0.25 give 0.75 + 0.75 = 1.5. The lower bound keeps negative
    // parameters from moving the unit backwards.
    m_fSpeed = std::max(0.0f, (1.0f - progress) * startSpeed + progress * endSpeed);
    if (m_bDebugOutput)
        DrawAnimationSetDebugInfo(*CDebugInfo::GetInstance(), progress);
}
