// The node of the scene graph.
//
// A node has a local matrix (relative to its parent) and a world matrix (local x parent
// world, Direct3D row-vector convention, z up), a unique name, a parent, an ordered list
// of children, a static flag, a key animation, modifiers, billboard flags, a debug-draw
// flag and JSON metadata. The scene owns every node; a node owns neither its children
// nor its modifiers. Nodes are allocated 16-byte aligned so that their matrices can be
// moved with aligned vector operations.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

class CLog;
class Camera;
class ObjectModifier;

namespace ScenePack {
class ObjectProperties;
}

// Key matrices kept 16-byte aligned.
template <typename T> struct AlignedAllocator {
    using value_type = T;
    AlignedAllocator() = default;
    template <typename U> AlignedAllocator(const AlignedAllocator<U>&) {}
    T* allocate(size_t count)
    {
        return static_cast<T*>(::operator new (count * sizeof(T), std::align_val_t{16}));
    }
    void deallocate(T* pointer, size_t) { ::operator delete (pointer, std::align_val_t{16}); }
    template <typename U> bool operator==(const AlignedAllocator<U>&) const { return true; }
};

using MatrixVector = std::vector<D3DXMATRIXA16, AlignedAllocator<D3DXMATRIXA16>>;

class alignas(16) Object {
public:
    // Type ids of GetType.
    enum : int { kTypeGeomObject = 0, kTypeLight = 1, kTypeCamera = 2, kTypeObject = 3 };

    // Called when the key animation passes its time: (user pointer, node, time in seconds).
    using AnimationCallback = std::function<void(void*, Object*, float)>;
    struct AnimationCallbackEntry {
        float time = 0.0f;
        AnimationCallback callback;
        void* user = nullptr;
    };

    explicit Object(const std::string& name);
    // A node read from a scene pack.
    explicit Object(const ScenePack::ObjectProperties& record);
    // A copy of source under a new name: no children, no modifiers, the same parent
    // (the copy becomes its last child); key vectors shared with the source.
    Object(const Object& source, const std::string& name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    // --- virtual operations, in the order the subclasses keep ------------------------
    virtual int GetType() { return kTypeObject; }
    virtual bool IsGeometry() { return false; }
    virtual bool IsTransparent() { return false; }
    virtual void OnUnused1(uint32_t) {}
    virtual void OnUnused2(uint32_t) {}
    virtual void OnUnused3(uint32_t) {}
    virtual void UpdateTransform(const D3DXMATRIX& parentWorld);
    virtual void UpdateAnimation() {}
    virtual ~Object();
    virtual bool IsVisible() { return true; }
    // The world position (row 4 of the world matrix).
    virtual const float* GetPosition();
    virtual const float* GetLocalPosition();
    virtual void MakeDynamic();
    virtual bool SetDebugDraw(bool on);
    virtual bool GetDebugDraw() { return m_bDebugDraw; }
    // Runs after SetLocalMatrix; a camera rebuilds its view.
    virtual void OnMatrixChanged() {}

    // --- hierarchy and state --------------------------------------------------------
    void AddChild(Object* child);
    void RemoveChild(Object* child);
    size_t GetChildCount() const { return m_Children.size(); }
    // Null for a position past the end.
    Object* GetChild(size_t index) const { return index < m_Children.size() ? m_Children[index] : nullptr; }
    const std::vector<Object*>& GetChildren() const { return m_Children; }
    bool HasChildren() const { return m_bHasChildren; }
    Object* GetParent() const { return m_pParent; }
    const std::string& GetParentName() const { return m_ParentName; }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    void SetStatic(bool isStatic) { m_bStatic = isStatic; }
    bool IsStatic() const { return m_bStatic; }

    void SetLocalPosition(const float* position);
    // Sets the local matrix; a static node becomes dynamic; then OnMatrixChanged.
    void SetLocalMatrix(const D3DXMATRIX& matrix);
    D3DXMATRIX& GetLocalMatrix() { return m_LocalMatrix; }
    D3DXMATRIX& GetWorldMatrix() { return m_WorldMatrix; }
    const D3DXMATRIX& GetLocalMatrix() const { return m_LocalMatrix; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_WorldMatrix; }

    void SetBillboard() { m_bBillboard = true; }
    bool IsBillboard() const { return m_bBillboard; }
    void ClearUprightBillboard() { m_bUprightBillboard = false; }
    bool IsUprightBillboard() const { return m_bUprightBillboard; }
    bool IsCameraUpBillboard() const { return m_bCameraUpBillboard; }

    // Children in order, then each child's descendants, depth first.
    void ForEachDescendant(const std::function<void(Object*)>& callback);
    // Logs the name after the prefix, then the children one tab further in.
    void PrintHierarchy(const std::string& prefix);

    // --- update ---------------------------------------------------------------------
    void UpdateHierarchy();

    // --- modifiers ------------------------------------------------------------------
    void AddModifier(ObjectModifier* modifier);
    // Joins the modifiers at the end of the next hierarchy step, after those in the list.
    void AddModifierDeferred(ObjectModifier* modifier);
    void RemoveModifier(ObjectModifier* modifier);
    int GetModifierCount() const { return static_cast<int>(m_Modifiers.size()); }
    ObjectModifier* GetModifier(int index) const;
    ObjectModifier* FindModifier(const std::string& name, int index = 0) const;

    // --- utilities ------------------------------------------------------------------
    float FastDistance(float x, float y, float z) const;
    float FastDistanceLocal(float x, float y, float z) const;
    // Axes, name label and key path of the node into the debug overlay.
    void DrawDebug();

    // --- metadata -------------------------------------------------------------------
    const nlohmann::json& GetMetadata() const { return m_Metadata; }
    // Parses JSON text into the metadata; text that does not parse is logged with the
    // node's name and leaves the node without metadata. False then.
    bool SetMetadataText(const std::string& text);

    // --- key animation -------------------------------------------------------------
    // A key: its time in seconds and its local matrix.
    struct AnimationKey {
        float time = 0.0f;
        D3DXMATRIX matrix;
    };

    // Plays the keys from start to end (milliseconds of key time; an end before the start
    // plays on through the last key and then holds it for `end` milliseconds), beginning
    // `offset` milliseconds into the first pass, `repeatCount` passes (-1 endless). When
    // the passes are used up the start pose stays (returnToStart) or the end pose. With
    // `recursive` the children whose start-with-parent flag is set start too. A static
    // node becomes dynamic.
    void StartAnimation(uint32_t startMs, uint32_t endMs, float offsetMs, float speed, int32_t repeatCount,
                        bool recursive, bool returnToStart);
    // The same, first moving from the current local matrix towards the key after the
    // start key for `blendTime` seconds; under 0.005 s it is a plain start.
    void StartAnimationBlended(uint32_t startMs, uint32_t endMs, float offsetMs, float speed, float blendTime,
                               int32_t repeatCount, bool recursive, bool returnToStart);
    // With `reset` the local matrix returns to key 0. `recursive` reaches every child.
    void StopAnimation(bool recursive, bool reset);
    // This node and every descendant.
    void SetAnimationSpeed(float speed);
    float GetAnimationSpeed() { return m_AnimationTimer.GetSpeed(); }
    bool IsAnimationStarted(bool recursive) const;
    bool HasAnimation() const { return m_KeyMatrices->size() >= 2; }
    void SetStartAnimationFromParent(bool startWithParent, bool recursive);

    int GetAnimationKeyCount() const { return static_cast<int>(m_KeyMatrices->size()); }
    // Time 0 and the identity for an index outside the keys.
    AnimationKey GetAnimationKey(int index) const;
    // Appended after the last key; such keys are found by their times, not the tick table.
    void AddAnimationKey(uint32_t timeMs, const D3DXMATRIX& matrix);
    void ClearAnimation();
    // Gives this node its own copies of the keys, so that changes made through other
    // nodes that shared them no longer reach it, and the other way round.
    void DetachAnimationKeys();
    // Reverses the order of the keys (of every node that shares them); each key time t
    // becomes last time - t.
    void SetAnimationReversed(bool reversed);
    bool IsAnimationReversed() const { return m_bReversed; }

    // Called when the animation time reaches `time` (seconds of key time). An empty
    // callback is refused: false.
    bool AddAnimationCallback(float time, AnimationCallback callback);
    void ClearAnimationCallbacks() { m_AnimationCallbacks.clear(); }
    // Key time of the running pass in milliseconds (repeat count not applied); 0 when not playing.
    float GetAnimationTimeMs();
    // How far the running pass is, 0 to 1; 0 when not playing.
    float GetAnimationProgress();

    int32_t GetAnimationTimeStart() const { return m_AnimTimeStart; }
    int32_t GetAnimationTimeEnd() const { return m_AnimTimeEnd; }
    const std::shared_ptr<MatrixVector>& GetKeyMatrices() const { return m_KeyMatrices; }
    const std::shared_ptr<std::vector<float>>& GetKeyTimes() const { return m_KeyTimes; }
    float GetTickLength() const { return m_fTickLength; }
    const std::vector<int32_t>& GetTickTable() const { return m_TickTable; }

    // The camera billboards turn towards; the scene sets it every frame. Null until then.
    static Camera* GetBillboardCamera();
    static void SetBillboardCamera(Camera* camera);

protected:
    void BuildKeyTicks(const ScenePack::ObjectProperties& record);
    // The animation step of UpdateTransform: advances the key animation and writes the
    // local matrix. Nothing while not playing or while the timer stands still.
    void StepAnimation();
    // The part of a start that sets up the pass; false when there is none to play.
    bool BeginAnimation(uint32_t startMs, uint32_t endMs, float offsetMs, float speed, int32_t repeatCount,
                        bool returnToStart);
    void FireAnimationCallbacks(float time);
    void DrawDebugLabel(const D3DXVECTOR3& position);
    void DrawDebugKeyPath(const D3DXVECTOR3& position);
    void PoseAtKeyTime(float time);
    // The key at or before `time`: the tick table's answer when it holds, else a search.
    size_t FindKey(float time) const;
    // Turns the world matrix towards the billboard camera by the rule of the flags.
    void TurnBillboard();
    void TurnCameraUp(Camera& camera);
    void TurnUpright(Camera& camera);
    void TurnFacing(Camera& camera);

    D3DXMATRIXA16 m_LocalMatrix;
    D3DXMATRIXA16 m_WorldMatrix;

    // Key animation state.
    D3DXMATRIXA16 m_BlendStartMatrix;
    bool m_bPlaying = false;
    int32_t m_RepeatCount = 0;
    float m_fDuration = 0.0f;
    float m_fStartTime = 0.0f;
    bool m_bReturnToStart = false;
    float m_fLastTimerReading = 0.0f;
    CLocalTimer m_AnimationTimer;
    bool m_bStartWithParent = true;
    bool m_bBlending = false;
    float m_fBlendTime = 0.0f;

    std::vector<Object*> m_Children;
    bool m_bStatic = false;
    std::string m_Name;
    std::vector<ObjectModifier*> m_Modifiers;
    std::vector<ObjectModifier*> m_PendingModifiers;
    Object* m_pParent = nullptr;
    // Whether the parent's children list holds this node: a removed child keeps its
    // parent pointer but must not reach back through it when it is deleted.
    bool m_bListedByParent = false;
    std::string m_ParentName;
    int32_t m_AnimTimeStart = 0;
    int32_t m_AnimTimeEnd = 0;
    std::shared_ptr<MatrixVector> m_KeyMatrices;
    std::shared_ptr<std::vector<float>> m_KeyTimes;
    float m_fTickLength = 0.0f;
    std::vector<int32_t> m_TickTable;
    bool m_bHasChildren = false;
    bool m_bBillboard = false;
    bool m_bUprightBillboard = false;
    bool m_bCameraUpBillboard = false;
    float m_fPreviousAnimationTime = 0.0f;
    std::vector<AnimationCallbackEntry> m_AnimationCallbacks;
    bool m_bReversed = false;
    bool m_bDebugDraw = false;
    nlohmann::json m_Metadata;
};

// Whether an animation callback at `callbackTime` fires on a step from the animation
// time `previous` to `now`: when the time passes it going forward, when a new pass
// begins past it, and whenever the time stands on it.
bool IsAnimationCallbackDue(float callbackTime, float previous, float now);
// Every element A x (1 - t) + B x t.
D3DXMATRIX MatrixLerp(const D3DXMATRIX& a, const D3DXMATRIX& b, float t);
// Splits M into translation, scale (the lengths of its first three columns) and rotation
// (those columns normalised).
void DecomposeMatrix(const D3DXMATRIX& matrix, D3DXMATRIX* translation, D3DXMATRIX* scale,
                     D3DXMATRIX* rotation);
// Four log lines "%f %f %f %f\n", one per row.
void PrintMatrix(CLog* log, const D3DXMATRIX& matrix);
