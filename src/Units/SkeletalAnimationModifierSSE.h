// Deforms the meshes of one geometry object on the processor from a hierarchy of bone
// objects: every update their world matrices become a palette, every vertex is blended
// over up to four of them and written in world space into the mesh's vertex range, and
// the object's own world matrix is held at the identity.
//
// Made by the animation controller, which puts it into the object's modifier list and
// takes it out again before it goes.
#pragma once

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Units/SkinRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;

class SkeletalAnimationModifierSSE : public ObjectModifier {
public:
    // Palette indices 0 to 254; 255 names no bone.
    static constexpr uint32_t kBoneSlotCount = 255;
    static constexpr uint32_t kSkinnedFormat = 0x312;

    struct BoneEntry {
        // The inverse of the bone's world matrix when it was added: its bind pose.
        D3DXMATRIXA16 offset;
        Object* bone = nullptr;
    };

    explicit SkeletalAnimationModifierSSE(Scene* scene);

    void Apply(Object* object) override;
    std::string GetName() const override { return "SkeletalAnimationModifierSSE"; }

    // Builds the skin of every mesh whose layout and blend data allow it, and the bones
    // from the first mesh's bone list.
    void Initialise(GeomObject* object);
    void AddBone(Object* bone, uint8_t index);
    void RemoveBone(uint8_t index);
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // While off, no modifier does anything.
    static void SetGlobalSkinningEnabled(bool enabled);
    static bool IsGlobalSkinningEnabled();

    const std::vector<SkinMeshData>& GetMeshSkinData() const { return m_MeshSkinData; }
    const BoneEntry& GetBone(uint32_t index) const { return m_Bones[index]; }
    const D3DXMATRIXA16& GetPaletteMatrix(uint32_t index) const { return m_Palette[index]; }
    int32_t GetBoneCount() const { return m_BoneCount; }
    bool IsInitialised() const { return m_bInitialised; }

private:
    void InitialiseMesh(GeomObject* object, uint32_t meshIndex);
    void AddBonesOf(GeomObject* object);
    bool NeedsInitialise(GeomObject* object) const;
    void UpdatePalette();
    void SkinMeshes(GeomObject* object);

    std::vector<SkinMeshData> m_MeshSkinData;
    std::vector<BoneEntry, AlignedAllocator<BoneEntry>> m_Bones;
    MatrixVector m_Palette;
    int32_t m_BoneCount = 0;
    bool m_bInitialised = false;
    Scene* m_pScene;
    bool m_bEnabled = true;
    CLocalTimer m_Timer;
};
