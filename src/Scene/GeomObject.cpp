/*
 * Builds, copies and destroys geometry objects and manages the meshes, animation frames, bounds
 * and visibility that belong to them. The constructors take one reference on each mesh and each
 * animation mesh they store, and the destructor releases them. Local bounds are computed at
 * construction and stored, while world bounds are merged from the meshes on request. Most setters
 * simply pass a value on to the meshes or their materials.
 */
#include "Engine/Scene/GeomObject.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/OccluderManager.h"
#include "Engine/Scene/OctreeManager.h"
#include "Engine/Scene/RenderQueue.h"
#include "Engine/Scene/SoftwareMesh.h"

#include "Scene.pb.h"

#include <algorithm>
#include <cfloat>

GeomObject::GeomObject(const std::string& name) : Object(name)
{
    ComputeLocalBounds();
}

GeomObject::GeomObject(const ScenePack::GeomObject& record, Scene* scene) : Object(record.object())
{
    const int frameCount = record.meshframe_size();
    if (frameCount > 0) {
        // The drawable meshes come from the first frame alone; the other frames matter only to the
        // animation data below.
        const ScenePack::MeshFrame& first = record.meshframe(0);
        for (int i = 0; i < first.mesh_size(); ++i) {
            m_Meshes.push_back(
                new Mesh(first.mesh(i), scene, this, static_cast<uint32_t>(i), frameCount == 1));
            // The list holds raw pointers, so this reference is what keeps the mesh alive until
            // RemoveMesh or the destructor releases it.
            m_Meshes.back()->AddRef();
        }
    }
    // Animation needs at least two frames. The first frame is stored here again as software
    // meshes, so the frame list is complete.
    if (frameCount >= 2) {
        for (const ScenePack::MeshFrame& frame : record.meshframe()) {
            // Stored times are scaled by 0.001, so 1500 becomes 1.5. The same value goes to
            // frameTimes and to the frame, whose lists therefore share one index.
            const float time = static_cast<float>(frame.time()) * 0.001f;
            m_MeshAnimation.frameTimes.push_back(time);
            MeshFrame& made = m_MeshFrames.emplace_back();
            made.time = time;
            for (const ScenePack::Mesh& mesh : frame.mesh()) {
                made.meshes.push_back(new SoftwareMesh(mesh));
                made.meshes.back()->AddRef();
            }
        }
    }
    ComputeLocalBounds();
}

// Animation frames are shared with the source: the copied lists point to the same software meshes,
// so each gets a further reference for this object. The drawable meshes are duplicated instead,
// with their own vertices if ownVertexData is set.
GeomObject::GeomObject(GeomObject& source, const std::string& name, bool ownVertexData)
    : Object(source, name), m_MeshAnimation(source.m_MeshAnimation), m_MeshFrames(source.m_MeshFrames),
      m_ExcludedLights(source.m_ExcludedLights), m_bHasExcludedLights(source.m_bHasExcludedLights),
      m_bVisible(source.m_bVisible), m_ZWrite(source.m_ZWrite), m_CullMode(source.m_CullMode),
      m_Overrides(source.m_Overrides), m_fPreviousMeshAnimationTime(source.m_fPreviousMeshAnimationTime),
      m_MeshAnimationCallbacks(source.m_MeshAnimationCallbacks), m_DebugFlags(source.m_DebugFlags),
      m_bOcclusionTested(source.m_bOcclusionTested), m_bOctreeCulling(source.m_bOctreeCulling),
      m_bCulled(source.m_bCulled), m_LocalBoundsMin(source.m_LocalBoundsMin),
      m_LocalBoundsMax(source.m_LocalBoundsMax), m_bLightRangeTest(source.m_bLightRangeTest),
      m_StateMap(source.m_StateMap)
{
    // The copy keeps the static flag but no octree link: the octree never holds the copy,
    // so the link would only reach into the source's octree, which may go first.
    for (MeshFrame& frame : m_MeshFrames)
        for (SoftwareMesh* mesh : frame.meshes)
            mesh->AddRef();
    for (size_t i = 0; i < source.m_Meshes.size(); ++i) {
        Mesh* copy =
            ownVertexData ? source.m_Meshes[i]->CloneWithOwnVertices() : new Mesh(*source.m_Meshes[i]);
        copy->AddRef();
        // Each copied mesh is assigned to this object at the same index it has in the source.
        copy->SetOwner(this, static_cast<uint32_t>(i));
        m_Meshes.push_back(copy);
    }
}

GeomObject::~GeomObject()
{
    ForgetDrawnObject(this);
    // A static object deleted by its owner after Scene::RemoveObject leaves the octree.
    if (m_pOctree != nullptr)
        m_pOctree->RemoveStaticObject(this);
    // An occluder deleted by its owner after Scene::RemoveObject leaves the occluder list.
    if (!m_Meshes.empty() && m_Meshes[0]->GetOccluders() != nullptr)
        m_Meshes[0]->GetOccluders()->RemoveOccluder(this);
    // Released only after the occluder lookup above, which goes through the first mesh.
    for (Mesh* mesh : m_Meshes)
        mesh->Release();
    for (MeshFrame& frame : m_MeshFrames)
        for (SoftwareMesh* mesh : frame.meshes)
            mesh->Release();
}

// After the base class has made the change, an object linked to an octree is also taken out of its
// static objects.
void GeomObject::MakeDynamic()
{
    Object::MakeDynamic();
    if (m_pOctree != nullptr)
        m_pOctree->RemoveStaticObject(this);
}

// Does nothing for a mesh that is not in the list. An object that is in a render queue is taken
// out and added again around the change.
void GeomObject::RemoveMesh(Mesh* mesh)
{
    const auto found = std::find(m_Meshes.begin(), m_Meshes.end(), mesh);
    if (found == m_Meshes.end())
        return;
    // The queue finds the parts by the mesh count: they leave it while the removed mesh
    // still counts, and come back one a mesh. The parts stay the object's (a part
    // draws the mesh at its place, and none beyond the last).
    RenderQueue* queue = m_pRenderQueue;
    if (queue != nullptr)
        queue->Remove(*this);
    // The pointer leaves the list before the reference is dropped, because Release may destroy the
    // mesh.
    m_Meshes.erase(found);
    mesh->Release();
    if (queue != nullptr)
        queue->Add(*this);
}

// The first mesh alone decides for the whole object; no meshes or no material counts as opaque.
// Render-queue parts ask their own mesh instead.
bool GeomObject::IsTransparent()
{
    return !m_Meshes.empty() && m_Meshes[0]->GetMaterial() != nullptr &&
           m_Meshes[0]->GetMaterial()->UsesAlpha();
}

// --- bounds -------------------------------------------------------------------------------

void GeomObject::ComputeLocalBounds()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Starts inside out, so the first mesh replaces both corners. Without meshes the minimum stays
    // above the maximum, which SwitchOffLights uses to recognise an object with no box.
    m_LocalBoundsMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    m_LocalBoundsMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const Mesh* mesh : m_Meshes) {
        const D3DXVECTOR3 meshLow = mesh->GetBoundingBoxMin(identity);
        const D3DXVECTOR3 meshHigh = mesh->GetBoundingBoxMax(identity);
        D3DXVec3Minimize(&m_LocalBoundsMin, &m_LocalBoundsMin, &meshLow);
        D3DXVec3Maximize(&m_LocalBoundsMax, &m_LocalBoundsMax, &meshHigh);
    }
}

void GeomObject::MergeWorldBounds(D3DXVECTOR3& low, D3DXVECTOR3& high, bool recursive)
{
    // Only ever widens the box passed in, so the outermost caller has to start it inside out, as
    // the two getters below do.
    for (const Mesh* mesh : m_Meshes) {
        const D3DXVECTOR3 meshLow = mesh->GetBoundingBoxMin(m_WorldMatrix);
        const D3DXVECTOR3 meshHigh = mesh->GetBoundingBoxMax(m_WorldMatrix);
        D3DXVec3Minimize(&low, &low, &meshLow);
        D3DXVec3Maximize(&high, &high, &meshHigh);
    }
    if (!recursive)
        return;
    // Children of another type are skipped together with everything beneath them.
    for (Object* child : m_Children)
        if (child->GetType() == kTypeGeomObject)
            static_cast<GeomObject*>(child)->MergeWorldBounds(low, high, true);
}

// Without any mesh to merge, the result is FLT_MAX in each component, and GetBoundingBoxMax gives
// -FLT_MAX. Callers need to expect such an inverted box.
D3DXVECTOR3 GeomObject::GetBoundingBoxMin(bool recursive)
{
    D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    MergeWorldBounds(low, high, recursive);
    return low;
}

D3DXVECTOR3 GeomObject::GetBoundingBoxMax(bool recursive)
{
    D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    MergeWorldBounds(low, high, recursive);
    return high;
}

// --- materials and operations passed to the meshes ----------------------------------------

void GeomObject::ReplaceMaterial(Material* newMaterial, Material* oldMaterial)
{
    // Materials are compared by pointer, so a null oldMaterial matches the meshes that have none
    // and gives them the new one.
    for (Mesh* mesh : m_Meshes)
        if (mesh->GetMaterial() == oldMaterial)
            mesh->SetMaterial(newMaterial);
}

void GeomObject::SetMapFrameRate(unsigned frameRate, int mapKind)
{
    // The map kind is checked against kSlotCount before it is used to look up a map. Meshes
    // lacking a material or that map are passed over.
    for (Mesh* mesh : m_Meshes)
        if (Material* material = mesh->GetMaterial();
            material != nullptr && mapKind >= 0 && mapKind < kSlotCount)
            if (Map* map = material->GetEffect().GetMap(mapKind); map != nullptr)
                map->SetFrameRate(static_cast<float>(frameRate));
}

void GeomObject::SetAlphaRef(int32_t alphaRef)
{
    // The value is set on the material itself, so it also reaches other meshes that use the same
    // material.
    for (Mesh* mesh : m_Meshes)
        if (mesh->GetMaterial() != nullptr)
            mesh->GetMaterial()->SetAlphaRef(alphaRef);
}

void GeomObject::SetCullMode(DWORD cullMode)
{
    m_CullMode = cullMode;
    for (Mesh* mesh : m_Meshes)
        mesh->SetCullMode(cullMode);
}

void GeomObject::SetRenderInformation(bool on)
{
    for (Mesh* mesh : m_Meshes)
        mesh->SetRenderInformation(on);
}

// An object without meshes counts as skinned, since all_of is true for an empty range.
bool GeomObject::IsSkinned() const
{
    return std::all_of(m_Meshes.begin(), m_Meshes.end(), [](const Mesh* mesh) { return mesh->IsSkinning(); });
}

// The recursion descends through geometry objects only, so one that hangs below a child of another
// type keeps its own setting.
void GeomObject::SetVisible(bool visible, bool recursive)
{
    m_bVisible = visible;
    if (!recursive)
        return;
    for (Object* child : m_Children)
        if (child->GetType() == kTypeGeomObject)
            static_cast<GeomObject*>(child)->SetVisible(visible, true);
}
