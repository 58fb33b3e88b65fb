// The drawable scene node: an Object with meshes, a visible flag, render-queue parts and
// an optional mesh-frame animation (the meshes' vertices morphed between software frames).
//
// Made from a pack record (one mesh per mesh of the first mesh frame; with two or more
// frames one software mesh per mesh of every frame), by name (no meshes; the scene's root
// is one), as a copy under a new name (sharing or owning vertex data) or as a clone with
// suffixed names. It holds one reference on each of its meshes and software meshes.
#pragma once

#include "Engine/Scene/GeomObjectInformation.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RenderQueueObject.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3D9.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDeviceManager;
class COctreeManager;
class GeomObjectPart;
class Light;
class Material;
class Mesh;
class RenderQueue;
class Scene;
class SoftwareMesh;

namespace ScenePack {
class GeomObject;
}

// The timing of a mesh-frame animation.
struct MeshAnimationState {
    MeshAnimationState();

    float duration = 0.0f;
    float start = 0.0f;
    int32_t repeatCount = 0;
    bool playing = false;
    bool returnToStart = false;
    CLocalTimer timer;
    std::vector<float> frameTimes;

    // The frame before the animation time, the fraction towards the next one and the
    // time; frame 0 (only) while not playing. When the passes are used up the animation
    // stops in the start or end pose. Either output may be null.
    void GetFrame(int* frame, float* fraction, float* time);
};

// Other names used for its operations: a geometry object "uses shader skinning"
// (IsSkinned) when every mesh has its skinning flag set (Mesh::IsSkinning).
class GeomObject : public Object, public GeomObjectInformation, public RenderQueueObject {
public:
    // One mesh frame: its time and one software mesh per mesh.
    struct MeshFrame {
        float time = 0.0f;
        std::vector<SoftwareMesh*> meshes;
    };
    // Called as the mesh animation passes its time: (user pointer, object, time in seconds).
    using MeshAnimationCallback = std::function<void(void*, GeomObject*, float)>;

    explicit GeomObject(const std::string& name);
    GeomObject(const ScenePack::GeomObject& record, Scene* scene);
    // A copy of source under a new name (the last child of source's parent), its meshes
    // copies sharing source's vertex data, or clones with their own.
    GeomObject(GeomObject& source, const std::string& name, bool ownVertexData);

    int GetType() override { return kTypeGeomObject; }
    bool IsGeometry() override { return true; }
    ~GeomObject() override;
    bool IsVisible() override { return m_bVisible; }
    // The object-information display's selection: debug drawing, visibility, description.
    bool CanBeSelected() override { return true; }
    void SetSelectionMarked(bool marked) override;
    void ToggleVisibility() override;
    void Describe(const float* cameraPosition) override;
    // The node's own accessors win over the object-information ones of the same name.
    using Object::GetName;
    using Object::GetPosition;

    int GetPartCount() override;
    RenderQueueObjectPart* GetPart(int index) override;

    bool IsTransparent() override;
    void UpdateAnimation() override;

    int GetMeshCount() const { return static_cast<int>(m_Meshes.size()); }
    Mesh* GetMesh(int index) const { return m_Meshes[index]; }
    // Drops the object's reference; nothing when the mesh is not one of its meshes.
    // The scene's render queue then holds one part for each mesh left.
    void RemoveMesh(Mesh* mesh);
    // The scene's queue that holds the object's parts; null while it holds none.
    void SetRenderQueue(RenderQueue* queue) { m_pRenderQueue = queue; }

    // A copy named name + suffix (meshes with own vertices when asked), with copies of
    // the materials under suffixed names when asked (shared by clones of one suffix),
    // made a child of `parent` (this object's parent when null) when linked, and with
    // clones of the children when recursive (children that are no geometry objects are
    // skipped, with their subtrees).
    GeomObject* Clone(const std::string& suffix, Scene* scene, Object* parent, bool copyMaterials,
                      bool ownVertexData, bool link, bool recursive);

    // --- bounds -----------------------------------------------------------------------
    // Over the meshes in object space; FLT_MAX / -FLT_MAX without meshes.
    D3DXVECTOR3 GetLocalBoundingBoxMin() const { return m_LocalBoundsMin; }
    D3DXVECTOR3 GetLocalBoundingBoxMax() const { return m_LocalBoundsMax; }
    D3DXVECTOR3 GetLocalSize() const { return m_LocalBoundsMax - m_LocalBoundsMin; }
    // In world space; recursive merges the geometry children and their subtrees.
    D3DXVECTOR3 GetBoundingBoxMin(bool recursive);
    D3DXVECTOR3 GetBoundingBoxMax(bool recursive);

    // The pixels the world bounding box covers for the camera on the current viewport:
    // the corners inside the view and the crossings of box edges with the side planes in
    // front of the camera. FLT_MAX (left, top) and 1.1754944e-38 (right, bottom) when
    // nothing is seen.
    void GetScreenRect(Camera& camera, float* left, float* top, float* right, float* bottom);

    // --- materials and operations passed to the meshes -------------------------------
    void ReplaceMaterial(Material* newMaterial, Material* oldMaterial);
    void SetMapFrameRate(unsigned frameRate, int mapKind);
    void SetAlphaRef(int32_t alphaRef);
    void SetCullMode(DWORD cullMode);
    DWORD GetCullMode() const { return m_CullMode; }
    void SetRenderInformation(bool on);
    // True when every mesh skins (and without meshes).
    bool IsSkinned() const;
    // Mesh::SetSkinning on every mesh.
    void SetSkinning(bool skinning);

    // --- ray tests and triangle order ----------------------------------------------------
    // The hit of the line through `origin` along `direction` with any mesh placed by the
    // world matrix that lies nearest to the origin; false without hit.
    bool IntersectRay(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
    // Picking through the device's view, projection and viewport at pixel (x, y): the
    // first mesh hit, with the distance from the eye (negative for a hit behind the eye).
    bool HitTest(int x, int y, float* distance) override;
    // Sorts every mesh's triangles by their distance from `point` (far first when set).
    void SortTriangles(const D3DXVECTOR3& point, bool farFirst);
    void BuildTriangleOctrees();

    // --- object information ------------------------------------------------------------
    int GetVertexCount() override;
    int GetFaceCount() override;

    // --- mesh-frame animation ---------------------------------------------------------
    void StartMeshAnimation(uint32_t startMs, uint32_t endMs, uint32_t offsetMs, float speed,
                            int32_t repeatCount, bool returnToStart);
    void SetMeshAnimationSpeed(float speed) { m_MeshAnimation.timer.SetSpeed(speed); }
    bool IsMeshAnimationPlaying() const { return m_MeshAnimation.playing; }
    int GetMeshAnimationStart() const;
    int GetMeshAnimationEnd() const;
    int GetMeshFrameCount() const { return static_cast<int>(m_MeshFrames.size()); }
    const MeshFrame& GetMeshFrame(int index) const { return m_MeshFrames[index]; }
    MeshAnimationState& GetMeshAnimation() { return m_MeshAnimation; }
    // Appended with references on the software meshes; the frame times stay.
    void AddMeshFrame(uint32_t timeMs, const std::vector<SoftwareMesh*>& meshes);
    // An empty callback is refused: false.
    bool AddMeshAnimationCallback(float time, MeshAnimationCallback callback, void* user);

    void SetVisible(bool visible, bool recursive);
    void SetOcclusionTested(bool on) { m_bOcclusionTested = on; }
    bool IsOcclusionTested() const { return m_bOcclusionTested; }

    // --- drawing ------------------------------------------------------------------------
    // Draws mesh `meshIndex` at a pushed state level: publishes this object as the drawn
    // object, sets its world matrix, skips a mesh outside the view, applies the render
    // state overrides, switches off the lights that must not reach it, lets the mesh draw
    // and restores lights and states. An object without meshes, invisible or culled by
    // the octree draws only its debug drawing. The third value is ignored.
    void DrawMesh(IDirect3DDevice9* device, int meshIndex, int unused);
    void ApplyRenderStates(CDeviceManager& deviceManager);
    void ApplyStateMap(CDeviceManager& deviceManager);
    // Switches off the excluded lights and, with the range test, the lights out of reach;
    // each is appended to `switchedOff` once.
    void SwitchOffLights(std::vector<Light*>& switchedOff);
    // Sets the world matrix; true when any mesh is inside the view (every mesh is tested).
    bool IsInFrustum();

    // Render state overrides, each applied while its flag is set (the z-write value always,
    // 1 at construction). Other names used for them: the ambient override is the object's
    // own ambient colour; SetFogEnable (false) is the no-fog flag; SetTextureFactor is the
    // texture-factor override; the mesh animation's update is UpdateAnimation.
    void SetAmbient(DWORD colour);
    DWORD GetAmbient() const { return Override(EOverride::Ambient).value_or(0); }
    bool HasAmbient() const { return Override(EOverride::Ambient).has_value(); }
    void ClearAmbient() { m_Overrides[size_t(EOverride::Ambient)].value.reset(); }
    void SetZWrite(DWORD value) { m_ZWrite = value; }
    void SetDepthBias(float bias);
    void SetSourceBlend(DWORD blend);
    void SetDestinationBlend(DWORD blend);
    void SetFogColor(DWORD colour);
    DWORD GetFogColor() const { return Override(EOverride::FogColor).value_or(0); }
    void SetAlphaTest(DWORD value);
    void SetAlphaBlend(bool on);
    void SetFogEnable(bool on);
    // Whether the object is kept out of the fog (SetFogEnable (false)).
    bool IsFogExcluded() const { return Override(EOverride::FogEnable) == DWORD{FALSE}; }
    void SetFogDensity(float density);
    void SetTextureFactor(DWORD colour) { m_StateMap[D3DRS_TEXTUREFACTOR] = colour; }
    void RemoveStateOverride(DWORD state) { m_StateMap.erase(state); }

    void AddExcludedLight(Light* light);
    const std::vector<Light*>& GetExcludedLights() const { return m_ExcludedLights; }
    void SetLightRangeTest(bool on) { m_bLightRangeTest = on; }
    void SetOctreeCulling(bool on) { m_bOctreeCulling = on; }
    bool UsesOctreeCulling() const { return m_bOctreeCulling; }
    void SetCulled(bool culled) { m_bCulled = culled; }
    // The scene's octree, set when the octree collects its static objects.
    void SetOctree(COctreeManager* octree) { m_pOctree = octree; }
    COctreeManager* GetOctree() const { return m_pOctree; }
    // Clears the static flag of the subtree; a static object also leaves the octree.
    void MakeDynamic() override;
    bool IsCulled() const { return m_bCulled; }
    void SetDebugFlags() { m_DebugFlags |= kDebugAllFlags; }
    void ClearDebugFlags() { m_DebugFlags &= ~kDebugAllFlags; }
    int32_t GetDebugFlags() const { return m_DebugFlags; }
    static void SetDebugAxisLength(float length);

    // The object whose mesh is being drawn; set by DrawMesh and never cleared.
    static GeomObject* GetDrawnObject();
    // Materials read the drawn object after the draw; a destroyed object is forgotten.
    static void ForgetDrawnObject(const GeomObject* object);

    static constexpr int32_t kDebugAxes = 0x01;
    static constexpr int32_t kDebugBox = 0x02;
    static constexpr int32_t kDebugLabel = 0x08;
    static constexpr int32_t kDebugLabelAtEdge = 0x10;
    static constexpr int32_t kDebugMesh = 0x20;
    static constexpr int32_t kDebugAllFlags = 0x3F;

protected:
    std::string GetInformationName() override { return GetName(); }
    D3DXVECTOR3 GetInformationPosition() override { return D3DXVECTOR3(Object::GetPosition()); }

    void DrawDebug(int meshIndex);
    void DrawDebugAxes();
    void DrawDebugLabel();
    void DrawDebugBox();
    bool LightRangeTestApplies() const;

    struct MeshCallbackEntry {
        float time = 0.0f;
        MeshAnimationCallback callback;
        void* user = nullptr;
    };

    void ComputeLocalBounds();
    void MergeWorldBounds(D3DXVECTOR3& low, D3DXVECTOR3& high, bool recursive);
    void FireMeshAnimationCallbacks(float time);

    std::vector<Mesh*> m_Meshes;
    MeshAnimationState m_MeshAnimation;
    std::vector<MeshFrame> m_MeshFrames;
    std::vector<Light*> m_ExcludedLights;
    bool m_bHasExcludedLights = false;
    bool m_bVisible = true;
    DWORD m_ZWrite = 1;
    DWORD m_CullMode = D3DCULL_NONE;
    // The render states the object sets for its draws once given a value, in the order
    // they reach the device. A new override is one entry here and its setter.
    enum class EOverride {
        Ambient,
        SourceBlend,
        DestinationBlend,
        FogColor,
        AlphaTest,
        FogEnable,
        DepthBias,
        AlphaBlend,
        FogDensity,
        Count
    };
    struct TStateOverride {
        D3DRENDERSTATETYPE state;
        std::optional<DWORD> value;
    };
    std::array<TStateOverride, size_t(EOverride::Count)> m_Overrides{{
        {D3DRS_AMBIENT, {}},
        {D3DRS_SRCBLEND, {}},
        {D3DRS_DESTBLEND, {}},
        {D3DRS_FOGCOLOR, {}},
        {D3DRS_ALPHATESTENABLE, {}},
        {D3DRS_FOGENABLE, {}},
        {D3DRS_DEPTHBIAS, {}},
        {D3DRS_ALPHABLENDENABLE, {}},
        {D3DRS_FOGDENSITY, {}},
    }};
    const std::optional<DWORD>& Override(EOverride which) const { return m_Overrides[size_t(which)].value; }
    void SetOverride(EOverride which, DWORD value) { m_Overrides[size_t(which)].value = value; }
    float m_fPreviousMeshAnimationTime = 0.0f;
    std::vector<MeshCallbackEntry> m_MeshAnimationCallbacks;
    int32_t m_DebugFlags = 0;
    bool m_bOcclusionTested = true;
    bool m_bOctreeCulling = true;
    bool m_bCulled = false;
    COctreeManager* m_pOctree = nullptr;
    D3DXVECTOR3 m_LocalBoundsMin;
    D3DXVECTOR3 m_LocalBoundsMax;
    std::vector<std::shared_ptr<GeomObjectPart>> m_Parts;
    RenderQueue* m_pRenderQueue = nullptr; // not copied: a copy is queued on its own
    bool m_bLightRangeTest = true;
    std::map<DWORD, DWORD> m_StateMap;
    // Lights switched off for the current draw; kept so that drawing allocates nothing.
    std::vector<Light*> m_SwitchedOffLights;
};
