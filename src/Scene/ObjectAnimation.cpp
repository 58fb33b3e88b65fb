// The key animation of a node: starting, blending, stopping, reversing, callbacks, and
// the step that UpdateTransform runs before it computes the world matrix.
#include "Engine/Scene/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A blended start shorter than this is a plain start.
constexpr float kShortestBlend = 0.005f;
// The timer counts as standing still below this change (seconds).
constexpr float kTimerStillness = 0.00001f;

// Every element a x (1 - t) + b x t, written into `out`.
void BlendInto(D3DXMATRIX& out, const D3DXMATRIX& a, const D3DXMATRIX& b, float t)
{
    const float keep = 1.0f - t;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[row][column] = a.m[row][column] * keep + b.m[row][column] * t;
}

} // namespace

bool IsAnimationCallbackDue(float callbackTime, float previous, float now)
{
    return (now > previous && previous < callbackTime && callbackTime <= now) ||
           (previous > now && (callbackTime > previous || callbackTime <= now)) || callbackTime == now;
}

// --- starting and stopping ----------------------------------------------------------------

bool Object::BeginAnimation(uint32_t startMs, uint32_t endMs, float offsetMs, float speed,
                            int32_t repeatCount, bool returnToStart)
{
    if (!HasAnimation() || startMs == endMs)
        return false;
    const float duration = endMs > startMs
                               ? static_cast<float>(endMs - startMs) * 0.001f
                               : m_KeyTimes->back() - static_cast<float>(startMs - endMs) * 0.001f;
    // An end before the start further back than the keys reach leaves no pass to play.
    if (!(duration > 0.0f))
        return false;
    m_RepeatCount = repeatCount;
    m_fStartTime = static_cast<float>(startMs) * 0.001f;
    m_fDuration = duration;
    m_AnimationTimer.SetSpeed(speed);
    m_bPlaying = true;
    m_AnimationTimer.SetTime(offsetMs * 0.001f);
    m_bReturnToStart = returnToStart;
    m_fPreviousAnimationTime = m_fStartTime;
    // The first step of a new pass always runs, also at the reading the last pass ended
    // on (0 for a node that never played): a callback at the pass's start fires there.
    m_fLastTimerReading = -std::numeric_limits<float>::infinity();
    m_bBlending = false;
    m_fBlendTime = 0.0f;
    return true;
}

void Object::StartAnimation(uint32_t startMs, uint32_t endMs, float offsetMs, float speed,
                            int32_t repeatCount, bool recursive, bool returnToStart)
{
    BeginAnimation(startMs, endMs, offsetMs, speed, repeatCount, returnToStart);
    if (recursive)
        for (Object* child : m_Children)
            if (child->m_bStartWithParent)
                child->StartAnimation(startMs, endMs, offsetMs, speed, repeatCount, true, returnToStart);
    if (m_bStatic)
        MakeDynamic();
}

void Object::StartAnimationBlended(uint32_t startMs, uint32_t endMs, float offsetMs, float speed,
                                   float blendTime, int32_t repeatCount, bool recursive, bool returnToStart)
{
    if (blendTime < kShortestBlend) {
        StartAnimation(startMs, endMs, offsetMs, speed, repeatCount, recursive, returnToStart);
        return;
    }
    if (BeginAnimation(startMs, endMs, offsetMs, speed, repeatCount, returnToStart)) {
        m_BlendStartMatrix = m_LocalMatrix;
        m_bBlending = true;
        m_fBlendTime = blendTime;
    }
    if (recursive)
        for (Object* child : m_Children)
            if (child->m_bStartWithParent)
                child->StartAnimationBlended(startMs, endMs, offsetMs, speed, blendTime, repeatCount, true,
                                             returnToStart);
    if (m_bStatic)
        MakeDynamic();
}

void Object::StopAnimation(bool recursive, bool reset)
{
    if (HasAnimation() && reset) {
        m_LocalMatrix = (*m_KeyMatrices)[0];
        if (m_bStatic)
            MakeDynamic();
    }
    m_bPlaying = false;
    if (recursive)
        for (Object* child : m_Children)
            child->StopAnimation(true, reset);
}

void Object::SetAnimationSpeed(float speed)
{
    m_AnimationTimer.SetSpeed(speed);
    for (Object* child : m_Children)
        child->SetAnimationSpeed(speed);
}

bool Object::IsAnimationStarted(bool recursive) const
{
    if (m_bPlaying)
        return true;
    if (recursive)
        for (const Object* child : m_Children)
            if (child->IsAnimationStarted(true))
                return true;
    return false;
}

void Object::SetStartAnimationFromParent(bool startWithParent, bool recursive)
{
    m_bStartWithParent = startWithParent;
    if (recursive)
        for (Object* child : m_Children)
            child->SetStartAnimationFromParent(startWithParent, true);
}

// --- keys ---------------------------------------------------------------------------------

Object::AnimationKey Object::GetAnimationKey(int index) const
{
    AnimationKey key;
    D3DXMatrixIdentity(&key.matrix);
    if (index >= 0 && static_cast<size_t>(index) < m_KeyMatrices->size() &&
        static_cast<size_t>(index) < m_KeyTimes->size()) {
        key.time = (*m_KeyTimes)[index];
        key.matrix = (*m_KeyMatrices)[index];
    }
    return key;
}

void Object::AddAnimationKey(uint32_t timeMs, const D3DXMATRIX& matrix)
{
    m_KeyMatrices->push_back(D3DXMATRIXA16(matrix));
    m_KeyTimes->push_back(static_cast<float>(timeMs) * 0.001f);
}

void Object::ClearAnimation()
{
    m_KeyMatrices->clear();
    m_KeyTimes->clear();
    m_bReversed = false;
}

void Object::DetachAnimationKeys()
{
    m_KeyMatrices = std::make_shared<MatrixVector>(*m_KeyMatrices);
    m_KeyTimes = std::make_shared<std::vector<float>>(*m_KeyTimes);
}

void Object::SetAnimationReversed(bool reversed)
{
    if (reversed == m_bReversed)
        return;
    std::vector<float>& times = *m_KeyTimes;
    if (!times.empty()) {
        const float last = times.back();
        std::reverse(m_KeyMatrices->begin(), m_KeyMatrices->end());
        std::reverse(times.begin(), times.end());
        for (float& time : times)
            time = last - time;
    }
    m_bReversed = reversed;
}

// --- callbacks and queries ----------------------------------------------------------------

bool Object::AddAnimationCallback(float time, AnimationCallback callback)
{
    if (!callback)
        return false;
    m_AnimationCallbacks.push_back({time, std::move(callback), nullptr});
    return true;
}

float Object::GetAnimationTimeMs()
{
    if (!m_bPlaying)
        return 0.0f;
    const float now = static_cast<float>(m_AnimationTimer.GetTime());
    return (std::fmod(now, m_fDuration) + m_fStartTime) * 1000.0f;
}

float Object::GetAnimationProgress()
{
    // Never started: no pass to measure.
    if (m_fDuration <= 0.0f)
        return 0.0f;
    const float time =
        m_bPlaying ? std::fmod(static_cast<float>(m_AnimationTimer.GetTime()), m_fDuration) + m_fStartTime
                   : 0.0f;
    return std::clamp((time - m_fStartTime) / m_fDuration, 0.0f, 1.0f);
}

// --- the step -----------------------------------------------------------------------------

void Object::StepAnimation()
{
    if (!m_bPlaying)
        return;
    float now = static_cast<float>(m_AnimationTimer.GetTime());
    if (std::fabs(m_fLastTimerReading - now) <= kTimerStillness)
        return;
    m_fLastTimerReading = now;

    if (m_bBlending && now > m_fBlendTime) {
        m_AnimationTimer.SetTime(now - m_fBlendTime);
        m_bBlending = false;
        m_fBlendTime = 0.0f;
        D3DXMatrixIdentity(&m_BlendStartMatrix);
        now = static_cast<float>(m_AnimationTimer.GetTime());
        m_fLastTimerReading = now;
    }

    float passTime = 0.0f;
    if (!m_bBlending) {
        passTime = std::fmod(now, m_fDuration);
        if (passTime < 0.0f)
            passTime += m_fDuration;
        if (m_RepeatCount != -1 && std::floor(now / m_fDuration) >= static_cast<float>(m_RepeatCount)) {
            m_bPlaying = false;
            passTime = m_bReturnToStart ? 0.0f : m_fDuration;
        }
    }
    const float time = passTime + m_fStartTime;
    FireAnimationCallbacks(time);
    PoseAtKeyTime(time);
}

void Object::FireAnimationCallbacks(float time)
{
    const float windowEnd = m_fStartTime + m_fDuration;
    // By index: a callback may add callbacks to this node.
    for (size_t i = 0; i < m_AnimationCallbacks.size(); ++i) {
        const float callbackTime = m_AnimationCallbacks[i].time;
        if (callbackTime < m_fStartTime || callbackTime > windowEnd)
            continue;
        if (!IsAnimationCallbackDue(callbackTime, m_fPreviousAnimationTime, time))
            continue;
        // Held outside the list while it runs: a callback may clear the list it sits in.
        AnimationCallback callback = std::move(m_AnimationCallbacks[i].callback);
        m_AnimationCallbacks[i].callback = nullptr;
        callback(m_AnimationCallbacks[i].user, this, time);
        if (i < m_AnimationCallbacks.size() && !m_AnimationCallbacks[i].callback)
            m_AnimationCallbacks[i].callback = std::move(callback);
    }
    m_fPreviousAnimationTime = time;
}

void Object::PoseAtKeyTime(float time)
{
    const MatrixVector& keys = *m_KeyMatrices;
    const std::vector<float>& times = *m_KeyTimes;
    // Keys shared with another node may have been cleared since the start.
    const size_t count = std::min(keys.size(), times.size());
    if (count == 0)
        return;
    if (time >= static_cast<float>(m_AnimTimeEnd) * 0.001f || count == 1) {
        m_LocalMatrix = keys[count - 1];
        return;
    }
    const size_t k = FindKey(time);
    if (k + 1 >= count) {
        m_LocalMatrix = keys[k];
        return;
    }
    if (m_bBlending) {
        const float weight =
            std::clamp(static_cast<float>(m_AnimationTimer.GetTime()) / m_fBlendTime, 0.0f, 1.0f);
        BlendInto(m_LocalMatrix, m_BlendStartMatrix, keys[k + 1], weight);
        return;
    }
    const float span = times[k + 1] - times[k];
    // Keys at one time: the later one holds. A time before the first key holds key 0.
    const float fraction = span > 0.0f ? std::clamp((time - times[k]) / span, 0.0f, 1.0f) : 1.0f;
    BlendInto(m_LocalMatrix, keys[k], keys[k + 1], fraction);
}

size_t Object::FindKey(float time) const
{
    const std::vector<float>& times = *m_KeyTimes;
    const size_t count = std::min(m_KeyMatrices->size(), times.size());
    // The table answers in one read when the time maps into it and the key it names
    // does hold the time; keys added, reversed unevenly or cleared since it was built,
    // and times past its last tick, take the search.
    if (m_fTickLength > 0.0f) {
        const float tick = (time / m_fTickLength) * 1000.0f;
        if (tick >= 0.0f && tick < static_cast<float>(m_TickTable.size())) {
            const int32_t k = m_TickTable[static_cast<size_t>(tick)];
            if (k >= 0 && static_cast<size_t>(k) < count && times[k] <= time &&
                (static_cast<size_t>(k) + 1 == count || time < times[k + 1]))
                return static_cast<size_t>(k);
        }
    }
    // The last key at or before the time (key time k <= t < key time k + 1).
    const auto after = std::upper_bound(times.begin(), times.begin() + static_cast<ptrdiff_t>(count), time);
    return after == times.begin() ? 0 : static_cast<size_t>(after - times.begin()) - 1;
}
