// The named animations of one scripted thing (a unit, or a scene object seen from a
// script): frame ranges of the key animations the scene already gives its objects,
// started, stopped and queried by name. Names need not be unique; every look-up takes
// the first entry of a name.
//
// Three kinds: the key animation of an object (matrix), the mesh-frame morph of a
// geometry object (mesh), and the key animation of a bone hierarchy's root that
// deforms a geometry object through a processor skinning modifier (skeletal). The
// controller owns the modifiers it makes; they stay in their object's modifier list
// until the controller is destroyed.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Units/AnimationStartRecord.h"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;
class SkeletalAnimationModifierSSE;

class AnimationController {
public:
    enum EntryKind : int32_t { kMatrix = 1, kMesh = 2, kSkeletal = 3 };
    // Frame numbers that stand for the first and the last key time of the object's own
    // key animation (matrix and skeletal kinds, plain start).
    static constexpr int32_t kFirstKeyFrame = -10000000;
    static constexpr int32_t kLastKeyFrame = -10000001;

    struct Entry {
        std::string name;
        Object* object = nullptr;
        int32_t startFrame = 0;
        int32_t endFrame = 0;
        float speed = 1.0f;
        int32_t kind = kMatrix;
    };

    struct SkinnedObject {
        std::string geometryObjectName;
        GeomObject* geometryObject = nullptr;
        std::shared_ptr<SkeletalAnimationModifierSSE> modifier;
    };

    AnimationController();
    // Takes every modifier it made off its object and turns the object's culling back on.
    ~AnimationController();
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    void AddMatrixAnimation(const std::string& name, Object* object, int32_t startFrame, int32_t endFrame);
    void AddMeshAnimation(const std::string& name, GeomObject* object, int32_t startFrame, int32_t endFrame);
    // Skins the geometry object on the processor (once per object name) unless the shader
    // skins every mesh of it, and adds an entry on the root of the bones.
    void AddSkeletalAnimation(const std::string& name, int32_t startFrame, int32_t endFrame, Scene* scene,
                              const std::string& rootObjectName, const std::string& geometryObjectName);

    bool Start(float startOffset, const std::string& name, int32_t cycles, bool startChildAnimation,
               bool resetOnEnd);
    bool StartBlended(float blendTime, const std::string& name, int32_t cycles, float startOffset,
                      bool startChildAnimation, bool resetOnEnd);
    bool Start(AnimationStartRecord& record);
    // Freezes the animation where it stands.
    void Stop(const std::string& name, bool stopChildren);

    void SetAnimationSpeed(const std::string& name, float speed);
    void SetEntrySpeed(Entry* entry, float speed);
    // Seconds; 0 for an unknown name.
    float GetAnimationLength(const std::string& name);
    float GetEntryLength(const Entry* entry) const;
    bool IsAnimationStarted(const std::string& name);
    bool IsEntryPlaying(const Entry* entry, bool recursive) const;
    bool IsAnyAnimationPlaying() const;
    // 0 to 1.
    float GetAnimationProgress(const std::string& name);
    float GetEntryProgress(const Entry* entry) const;
    Entry* FindAnimation(const std::string& name) const;
    float GetTime();
    void SetSkinningEnabled(bool enabled);

    const std::vector<std::unique_ptr<Entry>>& GetEntries() const { return m_Entries; }
    const std::vector<std::unique_ptr<SkinnedObject>>& GetSkinnedObjects() const { return m_SkinnedObjects; }
    const Entry* GetCurrent() const { return m_pCurrent; }
    float GetStartTime() const { return m_fStartTime; }
    float GetCycleLength() const { return m_fCycleLength; }

    // Script entry points: arguments on the top of the stack, read last first.
    // (name, startFrame, endFrame): a matrix entry on `object`.
    int AddAnimation(lua_State* state, Object* object);
    // (name, cycles, startChildAnimation, resetOnEnd): a plain start without offset.
    int Start(lua_State* state);
    // (name, stopChildren).
    int Stop(lua_State* state);
    // (name): pushes the length.
    int GetAnimationLength(lua_State* state);

private:
    // Milliseconds of key time of the entry's ends as the plain start asks for them.
    void GetKeyRange(const Entry& entry, bool substituteReserved, uint32_t& startMs, uint32_t& endMs) const;
    void SkinGeometryObject(GeomObject* object, Scene* scene, const std::string& geometryObjectName);
    bool IsSkinned(const std::string& geometryObjectName) const;

    Entry* m_pCurrent = nullptr;
    std::vector<std::unique_ptr<Entry>> m_Entries;
    std::vector<std::unique_ptr<SkinnedObject>> m_SkinnedObjects;
    CLocalTimer m_Timer;
    float m_fStartTime = 0.0f;
    float m_fCycleLength = 0.0f;
};
