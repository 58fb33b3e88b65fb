/*
 * Plays named frame ranges on scene objects and binds geometry to skeletal modifiers. The add
 * calls store entries with object, range, speed and kind; a start finds one by name, converts its
 * frames to milliseconds and hands them to the object's key animation or, for mesh entries, to the
 * mesh animation. m_pCurrent is the entry chosen by the latest start, and until it is set no entry
 * counts as playing. The destructor reaches into the skinned geometry, so those objects must
 * outlive the controller.
 */
#include "Units/AnimationController.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Units/SkeletalAnimationModifierSSE.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr float kSecondsPerMillisecond = 0.001f;

// Seconds of one key frame: the object's tick length is in milliseconds.
float FrameTime(const Object& object)
{
    return object.GetTickLength() * kSecondsPerMillisecond;
}

// frame x msPerFrame truncated toward zero; a negative product passes on as the
// scene graph's unsigned milliseconds do.
uint32_t FrameToMilliseconds(int32_t frame, float msPerFrame)
{
    const double product = static_cast<double>(frame) * static_cast<double>(msPerFrame);
    if (!std::isfinite(product))
        return 0;
    // The step through a signed 64-bit value keeps negatives well defined: frame -1 at 40 ms
    // becomes -40 and wraps to 4294967256.
    return static_cast<uint32_t>(static_cast<int64_t>(product));
}

// Matrix and skeletal entries both run on the object's own keys.
bool UsesObjectKeys(int32_t kind)
{
    return kind != AnimationController::kMesh;
}

GeomObject* AsGeomObject(Object* object)
{
    // The cast is unchecked. It holds for kMesh entries, because AddMeshAnimation accepts only a
    // GeomObject, and for children that passed IsGeometry.
    return static_cast<GeomObject*>(object);
}

} // namespace

AnimationController::AnimationController() : m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    m_Timer.SetTime(0.0f);
}

AnimationController::~AnimationController()
{
    // The object was given a raw modifier pointer, so the modifier is removed from it before being
    // released. Culling, switched off during skinning, is switched on again; the matrices are not
    // restored.
    for (const std::unique_ptr<SkinnedObject>& skinned : m_SkinnedObjects) {
        GeomObject* object = skinned->geometryObject;
        object->RemoveModifier(skinned->modifier.get());
        for (int m = 0; m < object->GetMeshCount(); ++m)
            object->GetMesh(m)->SetCulling(true);
        skinned->modifier.reset();
    }
}

void AnimationController::AddMatrixAnimation(const std::string& name, Object* object, int32_t startFrame,
                                             int32_t endFrame)
{
    // Each entry has its own allocation, so m_pCurrent stays valid when the vector grows. Names
    // are not checked for duplicates.
    m_Entries.push_back(std::make_unique<Entry>(Entry{name, object, startFrame, endFrame, 1.0f, kMatrix}));
}

void AnimationController::AddMeshAnimation(const std::string& name, GeomObject* object, int32_t startFrame,
                                           int32_t endFrame)
{
    m_Entries.push_back(std::make_unique<Entry>(Entry{name, object, startFrame, endFrame, 1.0f, kMesh}));
}

void AnimationController::AddSkeletalAnimation(const std::string& name, int32_t startFrame, int32_t endFrame,
                                               Scene* scene, const std::string& rootObjectName,
                                               const std::string& geometryObjectName)
{
    GeomObject* geometry = scene->GetGeomObject(geometryObjectName);
    if (geometry == nullptr) {
        LogPrintf("Error while adding animation no GeomObject with name \"%s\"\n",
                  geometryObjectName.c_str());
        return;
    }
    // Skinning happens once per geometry, so several animations for the same character share one
    // modifier.
    if (geometry->GetMeshCount() > 0 && !geometry->IsSkinned() && !IsSkinned(geometryObjectName))
        SkinGeometryObject(geometry, scene, geometryObjectName);

    Object* root = scene->GetObject(rootObjectName, Object::kTypeObject);
    if (root == nullptr) {
        LogPrintf("Error while adding animation no object with name \"%s\"\n", rootObjectName.c_str());
        return;
    }
    // The entry holds the root object, not the geometry: the keys play on the root, and the
    // geometry is tied in through its modifier.
    m_Entries.push_back(std::make_unique<Entry>(Entry{name, root, startFrame, endFrame, 1.0f, kSkeletal}));
}

bool AnimationController::IsSkinned(const std::string& geometryObjectName) const
{
    return std::any_of(m_SkinnedObjects.begin(), m_SkinnedObjects.end(), [&](const auto& skinned) {
        return skinned->geometryObjectName == geometryObjectName;
    });
}

void AnimationController::SkinGeometryObject(GeomObject* object, Scene* scene,
                                             const std::string& geometryObjectName)
{
    // The SkinnedObject record keeps the modifier alive, as AddModifier receives only a raw
    // pointer.
    auto modifier = std::make_shared<SkeletalAnimationModifierSSE>(scene);
    auto skinned = std::make_unique<SkinnedObject>(SkinnedObject{geometryObjectName, object, modifier});
    object->AddModifier(modifier.get());
    object->SetVisible(true, false);
    for (Object* child : object->GetChildren())
        if (child->IsGeometry())
            AsGeomObject(child)->SetVisible(true, true);

    // The first update builds the skin data from the current world matrix; the skinned
    // vertices are in world space, so the object itself stays at the identity.
    const D3DXMATRIX saved = object->GetWorldMatrix();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    object->SetLocalMatrix(identity);
    if (object->IsStatic())
        object->MakeDynamic();
    object->UpdateHierarchy();
    // Only the world matrix is put back; the local matrix stays the identity set above.
    object->GetWorldMatrix() = saved;
    if (object->IsStatic())
        object->MakeDynamic();

    // Skinned vertices leave the mesh's bounding box.
    for (int m = 0; m < object->GetMeshCount(); ++m)
        object->GetMesh(m)->SetCulling(false);
    m_SkinnedObjects.push_back(std::move(skinned));
}

// With a tick length of 40 ms, frames 10 to 35 become 400 to 1400 ms. When substitution is asked
// for, kFirstKeyFrame and kLastKeyFrame stand for the object's own first and last key times. Mesh
// entries never substitute, so there the same values count as ordinary frame numbers.
void AnimationController::GetKeyRange(const Entry& entry, bool substituteReserved, uint32_t& startMs,
                                      uint32_t& endMs) const
{
    const float msPerFrame = FrameTime(*entry.object) * kMillisecondsPerSecond;
    const bool substitute = substituteReserved && UsesObjectKeys(entry.kind);
    startMs = substitute && entry.startFrame == kFirstKeyFrame
                  ? static_cast<uint32_t>(entry.object->GetAnimationTimeStart())
                  : FrameToMilliseconds(entry.startFrame, msPerFrame);
    endMs = substitute && entry.endFrame == kLastKeyFrame
                ? static_cast<uint32_t>(entry.object->GetAnimationTimeEnd())
                : FrameToMilliseconds(entry.endFrame, msPerFrame);
}

bool AnimationController::Start(float startOffset, const std::string& name, int32_t cycles,
                                bool startChildAnimation, bool resetOnEnd)
{
    Entry* entry = FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf("Error at function AnimationController::Start no animation with given name \"%s\".\n",
                  name.c_str());
        return false;
    }
    m_pCurrent = entry;
    // Moving the start back by the offset makes the elapsed time include the skipped part: at time
    // 10 with an offset of 2 the start is 8.
    m_fStartTime = GetTime() - startOffset;
    m_fCycleLength = GetEntryLength(entry);
    const float offsetMs = startOffset * kMillisecondsPerSecond;
    uint32_t startMs = 0;
    uint32_t endMs = 0;
    GetKeyRange(*entry, true, startMs, endMs);
    if (UsesObjectKeys(entry->kind)) {
        entry->object->StartAnimation(startMs, endMs, offsetMs, entry->speed, cycles, startChildAnimation,
                                      resetOnEnd);
    } else {
        // The mesh start takes unsigned milliseconds. Offsets that are negative, not finite or too
        // large become 0, since converting them directly would be undefined. The check is made in
        // double because UINT32_MAX has no exact float value and would round up past the limit.
        const double offset = std::trunc(static_cast<double>(offsetMs));
        const uint32_t truncatedOffset = std::isfinite(offset) && offset >= 0.0 && offset <= UINT32_MAX
                                             ? static_cast<uint32_t>(offset)
                                             : 0;
        AsGeomObject(entry->object)
            ->StartMeshAnimation(startMs, endMs, truncatedOffset, entry->speed, cycles, resetOnEnd);
    }
    return true;
}

bool AnimationController::StartBlended(float blendTime, const std::string& name, int32_t cycles,
                                       float startOffset, bool startChildAnimation, bool resetOnEnd)
{
    Entry* entry = FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf(
            "Error at function AnimationController::StartBlended no animation with given name \"%s\".\n",
            name.c_str());
        return false;
    }
    m_pCurrent = entry;
    m_fStartTime = GetTime();
    m_fCycleLength = GetEntryLength(entry);
    if (!UsesObjectKeys(entry->kind)) {
        LogPrintf(
            "Error at function AnimationController::StartBlended impossible to start mesh animation with "
            "blending.\n");
        return false;
    }
    uint32_t startMs = 0;
    uint32_t endMs = 0;
    // Reserved frames are not replaced here as they are in Start, but converted like any other
    // frame number.
    GetKeyRange(*entry, false, startMs, endMs);
    entry->object->StartAnimationBlended(startMs, endMs, startOffset * kMillisecondsPerSecond, entry->speed,
                                         blendTime, cycles, startChildAnimation, resetOnEnd);
    return true;
}

bool AnimationController::Start(AnimationStartRecord& record)
{
    if (record.name.empty()) {
        LogPrintf("Error at function AnimationController::Start wrong animation parameters.\n");
        return false;
    }
    // A blend time of exactly zero selects the plain start. The two calls take the offset at
    // different places in their argument lists.
    const bool started = record.blendTime != 0.0f
                             ? StartBlended(record.blendTime, record.name, record.cycles, record.startOffset,
                                            record.startChildAnimation, record.resetOnEnd)
                             : Start(record.startOffset, record.name, record.cycles,
                                     record.startChildAnimation, record.resetOnEnd);
    // The record gets the current time without the offset taken off, and keeps its old value when
    // the start fails.
    if (started)
        record.startTime = GetTime();
    return started;
}

void AnimationController::Stop(const std::string& name, bool /*stopChildren*/)
{
    Entry* entry = FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf("Error at function AnimationController::Stop no animation with given name \"%s\".\n",
                  name.c_str());
        return;
    }
    // Stopping sets the running speed to 0 and leaves entry->speed alone, so the next start plays
    // at the stored speed again. The entry also remains m_pCurrent.
    if (UsesObjectKeys(entry->kind))
        entry->object->SetAnimationSpeed(0.0f);
    else
        AsGeomObject(entry->object)->SetMeshAnimationSpeed(0.0f);
}

void AnimationController::SetAnimationSpeed(const std::string& name, float speed)
{
    Entry* entry = FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf("Error at function AnimationController::SetAnimationSpeed no animation with given name "
                  "\"%s\".\n",
                  name.c_str());
        return;
    }
    SetEntrySpeed(entry, speed);
}

// The new speed is always stored, but reaches the object at once only if the entry is current and
// playing. Otherwise it applies from the next start.
void AnimationController::SetEntrySpeed(Entry* entry, float speed)
{
    entry->speed = speed;
    if (entry != m_pCurrent || !IsEntryPlaying(entry, true))
        return;
    if (UsesObjectKeys(entry->kind))
        entry->object->SetAnimationSpeed(speed);
    else
        AsGeomObject(entry->object)->SetMeshAnimationSpeed(speed);
}

float AnimationController::GetAnimationLength(const std::string& name)
{
    const Entry* entry = FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf(
            "Error at function AnimationController::GetAnimationLength no animation with name \"%s\".\n",
            name.c_str());
        return 0.0f;
    }
    return GetEntryLength(entry);
}

// The length is in seconds at the entry's speed: 50 frames of 40 ms at speed 2 last 1 second. The
// speed must not be zero, as both paths divide by it.
float AnimationController::GetEntryLength(const Entry* entry) const
{
    // A reserved frame stands for a key time: the length is that of the range the start
    // plays, not of the reserved numbers.
    const bool reserved = entry->startFrame == kFirstKeyFrame || entry->endFrame == kLastKeyFrame;
    if (UsesObjectKeys(entry->kind) && reserved) {
        uint32_t startMs = 0;
        uint32_t endMs = 0;
        GetKeyRange(*entry, true, startMs, endMs);
        // The signed difference keeps a range that ends before it starts negative, where unsigned
        // subtraction would wrap to a huge length.
        const double span = static_cast<double>(static_cast<int64_t>(endMs) - static_cast<int64_t>(startMs));
        return static_cast<float>(span / kMillisecondsPerSecond / entry->speed);
    }
    // Widened first, because the difference of two extreme 32-bit frame numbers can overflow.
    const double frames = static_cast<double>(int64_t{entry->endFrame} - int64_t{entry->startFrame});
    return static_cast<float>(frames * FrameTime(*entry->object) / entry->speed);
}

bool AnimationController::IsAnimationStarted(const std::string& name)
{
    const Entry* entry = FindAnimation(name);
    if (entry == nullptr) {
        LogPrintf(
            "ERROR: At function AnimationController::IsAnimationStarted trying to get status of unknown "
            "animation \"%s\".\n",
            name.c_str());
        return false;
    }
    return IsEntryPlaying(entry, true);
}

// The question goes to the object, not the entry, so entries of the same kind sharing an object
// give the same answer. Child objects are taken into account only for skeletal entries.
bool AnimationController::IsEntryPlaying(const Entry* entry, bool recursive) const
{
    if (m_pCurrent == nullptr)
        return false;
    if (!UsesObjectKeys(entry->kind))
        return AsGeomObject(entry->object)->IsMeshAnimationPlaying();
    return entry->object->IsAnimationStarted(recursive && entry->kind == kSkeletal);
}

// Looks at every entry and not just the current one, since an earlier animation may still run on
// another object.
bool AnimationController::IsAnyAnimationPlaying() const
{
    if (m_Entries.empty() || m_pCurrent == nullptr)
        return false;
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [this](const auto& entry) { return IsEntryPlaying(entry.get(), true); });
}

// An unknown name gives 0 without a log line, the same result as an animation that is not playing.
float AnimationController::GetAnimationProgress(const std::string& name)
{
    const Entry* entry = FindAnimation(name);
    return entry != nullptr ? GetEntryProgress(entry) : 0.0f;
}

float AnimationController::GetEntryProgress(const Entry* entry) const
{
    if (m_pCurrent == nullptr || !IsEntryPlaying(entry, true))
        return 0.0f;
    float progress = 0.0f;
    if (UsesObjectKeys(entry->kind)) {
        progress = entry->object->GetAnimationProgress();
    } else {
        MeshAnimationState& state = AsGeomObject(entry->object)->GetMeshAnimation();
        int frame = 0;
        float fraction = 0.0f;
        float time = state.start;
        // GetFrame receives the address of time, and the value left there is used: start 2,
        // duration 4 and time 3 give 0.25. A duration of zero skips the division and leaves the
        // progress at 0.
        state.GetFrame(&frame, &fraction, &time);
        if (state.duration > 0.0f)
            progress = (time - state.start) / state.duration;
    }
    return std::clamp(progress, 0.0f, 1.0f);
}

// The first entry with the name wins, so a later duplicate cannot be reached by name. The pointer
// is not owned by the caller.
AnimationController::Entry* AnimationController::FindAnimation(const std::string& name) const
{
    for (const std::unique_ptr<Entry>& entry : m_Entries)
        if (entry->name == name)
            return entry.get();
    return nullptr;
}

float AnimationController::GetTime()
{
    return static_cast<float>(m_Timer.GetTime());
}

// Switches the modifiers only; culling and matrices stay as skinning left them.
void AnimationController::SetSkinningEnabled(bool enabled)
{
    for (const std::unique_ptr<SkinnedObject>& skinned : m_SkinnedObjects)
        skinned->modifier->SetEnabled(enabled);
}
