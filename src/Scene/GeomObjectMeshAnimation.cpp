// The mesh-frame animation of a geometry object: its meshes' vertices morphed between
// the software meshes of two neighbouring frames.
#include "Engine/Scene/GeomObject.h"

#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/SoftwareMesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <algorithm>
#include <cmath>

MeshAnimationState::MeshAnimationState() : timer(1.0f, 0.0, GetGlobalTimer()) {}

// Turns timer time into the lower frame of the pair around it, the fraction towards the next one,
// and the time in seconds. While stopped, only frame is written, as 0, so the caller must preset
// the other two; both of those may be null.
void MeshAnimationState::GetFrame(int* frame, float* fraction, float* time)
{
    *frame = 0;
    if (!playing)
        return;
    const float now = static_cast<float>(timer.GetTime());
    float passTime = std::fmod(now, duration);
    // A count of -1 loops for ever. With duration 2 and count 3, a timer at 6.1 gives floor(3.05)
    // = 3, so playback stops; this call still reports the start or end pose, which lets
    // UpdateAnimation apply it once.
    if (repeatCount != -1 && std::floor(now / duration) >= static_cast<float>(repeatCount)) {
        playing = false;
        passTime = returnToStart ? 0.0f : duration;
    }
    const float t = passTime + start;
    if (time != nullptr)
        *time = t;

    int found = 0;
    float part = 0.0f;
    const int n = static_cast<int>(frameTimes.size());
    const float span = n >= 2 ? frameTimes[n - 1] - frameTimes[0] : 0.0f;
    // Frames at one time leave no span to divide.
    const float guess = span != 0.0f ? (t - frameTimes[0]) * static_cast<float>(n - 1) / span : -1.0f;
    // The guess assumes evenly spaced frames and only picks where the search begins. For times 0,
    // 3, 4 and t = 2 it is 2 * 2 / 4 = 1; frame 1 is later than t, so the loop walks back to frame
    // 0 and part becomes 2 / 3.
    if (guess >= 0.0f && guess < static_cast<float>(n)) {
        const int g = static_cast<int>(guess);
        // The last frame has no next one, so the pair before it is used with its full fraction.
        if (g == n - 1) {
            found = n - 2;
            part = 1.0f;
        } else {
            const bool forward = t >= frameTimes[g];
            for (int i = forward ? g : g - 1; forward ? i < n - 1 : i >= 0; i += forward ? 1 : -1) {
                if (frameTimes[i] <= t && t <= frameTimes[i + 1]) {
                    const float gap = frameTimes[i + 1] - frameTimes[i];
                    found = i;
                    part = gap > 0.0f ? (t - frameTimes[i]) / gap : 1.0f;
                    break;
                }
            }
        }
    }
    if (fraction != nullptr)
        *fraction = part;
    *frame = found;
}

void GeomObject::StartMeshAnimation(uint32_t startMs, uint32_t endMs, uint32_t offsetMs, float speed,
                                    int32_t repeatCount, bool returnToStart)
{
    if (m_MeshAnimation.frameTimes.size() < 2 || startMs >= endMs)
        return;
    const float start = static_cast<float>(startMs) * 0.001f;
    const float end = static_cast<float>(endMs) * 0.001f;
    // Different milliseconds can round to one float, as 16777216 and 16777217 do. The duration
    // would then be zero, and GetFrame divides by it.
    if (end != start) {
        m_MeshAnimation.repeatCount = repeatCount;
        m_MeshAnimation.start = start;
        m_MeshAnimation.duration = end - start;
        m_MeshAnimation.timer.SetSpeed(speed);
        m_MeshAnimation.returnToStart = returnToStart;
        m_MeshAnimation.playing = true;
        m_MeshAnimation.timer.SetTime(static_cast<float>(offsetMs) * 0.001f);
    }
    // UpdateAnimation skips static objects.
    if (m_bStatic)
        MakeDynamic();
    // The vertices are rewritten every frame from now on.
    for (Mesh* mesh : m_Meshes)
        mesh->SetVertexBufferUsage(mesh->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC);
}

// Nothing here sorts the frames, so they must be added by rising time for front and back to be
// first and last.
int GeomObject::GetMeshAnimationStart() const
{
    return m_MeshFrames.empty() ? 0 : static_cast<int>(m_MeshFrames.front().time * 1000.0f);
}

int GeomObject::GetMeshAnimationEnd() const
{
    return m_MeshFrames.empty() ? 0 : static_cast<int>(m_MeshFrames.back().time * 1000.0f);
}

void GeomObject::AddMeshFrame(uint32_t timeMs, const std::vector<SoftwareMesh*>& meshes)
{
    for (SoftwareMesh* mesh : meshes)
        mesh->AddRef();
    m_MeshFrames.push_back({static_cast<float>(timeMs) * 0.001f, meshes});
}

bool GeomObject::AddMeshAnimationCallback(float time, MeshAnimationCallback callback, void* user)
{
    // FireMeshAnimationCallbacks uses an empty callback to mark an entry that is running, so none
    // may be stored.
    if (!callback)
        return false;
    m_MeshAnimationCallbacks.push_back({time, std::move(callback), user});
    return true;
}

void GeomObject::UpdateAnimation()
{
    if (m_bStatic || !m_MeshAnimation.playing)
        return;
    int frame = 0;
    float fraction = 0.0f;
    float time = 0.0f;
    m_MeshAnimation.GetFrame(&frame, &fraction, &time);
    // Callbacks run before the morph, and the frame list is read only afterwards, so a callback
    // that changes the list leaves no stale reference below.
    FireMeshAnimationCallbacks(time);
    // The index comes from frameTimes, a separate list from m_MeshFrames, so both neighbours are
    // checked here.
    if (static_cast<size_t>(frame) + 1 >= m_MeshFrames.size())
        return;
    const std::vector<SoftwareMesh*>& from = m_MeshFrames[frame].meshes;
    const std::vector<SoftwareMesh*>& to = m_MeshFrames[frame + 1].meshes;
    const size_t count = std::min({m_Meshes.size(), from.size(), to.size()});
    for (size_t i = 0; i < count; ++i)
        m_Meshes[i]->Morph(*from[i], *to[i], fraction);
}

void GeomObject::FireMeshAnimationCallbacks(float time)
{
    const float previous = m_fPreviousMeshAnimationTime;
    const float windowStart = m_MeshAnimation.start;
    const float windowEnd = windowStart + m_MeshAnimation.duration;
    for (size_t i = 0; i < m_MeshAnimationCallbacks.size(); ++i) {
        const float c = m_MeshAnimationCallbacks[i].time;
        if (c < windowStart || c > windowEnd)
            continue;
        if (!IsAnimationCallbackDue(c, previous, time))
            continue;
        // Held outside the list while it runs: a callback may change the list.
        MeshAnimationCallback callback = std::move(m_MeshAnimationCallbacks[i].callback);
        m_MeshAnimationCallbacks[i].callback = nullptr;
        callback(m_MeshAnimationCallbacks[i].user, this, time);
        // Put back only if the slot still exists and is empty: after a removal, another entry with
        // its own callback may sit at i.
        if (i < m_MeshAnimationCallbacks.size() && !m_MeshAnimationCallbacks[i].callback)
            m_MeshAnimationCallbacks[i].callback = std::move(callback);
    }
    m_fPreviousMeshAnimationTime = time;
}
