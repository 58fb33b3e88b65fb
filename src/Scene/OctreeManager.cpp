/*
 * Culls static scene objects against the camera frustum through a tree of boxes, each split into
 * four across x and y while keeping its full z range. Build collects the static objects and sorts
 * them into the tree, Rebuild re-sorts them after their bounds change, and Cull then sets the
 * culled flag on the objects. The manager owns the CStaticObject entries and the nodes hold plain
 * pointers to them, so an entry must leave the tree before it is destroyed. Exclusions take effect
 * only if added before Build.
 */
#include "Engine/Scene/OctreeManager.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <cfloat>

namespace {

// The corner pairs of a box's twelve edges, for corners in the order CNode keeps them.
constexpr int kBoxEdges[12][2] = {{0, 5}, {5, 6}, {6, 7}, {7, 0}, {2, 4}, {4, 1},
                                  {1, 3}, {3, 2}, {0, 2}, {5, 4}, {6, 1}, {7, 3}};

// The order is tied to kBoxEdges: corners 0 and 1 are the opposite extremes, and edge {0, 5}, for
// example, runs along x from the minimum. Changing one requires changing the other.
std::array<D3DXVECTOR3, 8> BoxCorners(const D3DXVECTOR3& mn, const D3DXVECTOR3& mx)
{
    return {D3DXVECTOR3(mn.x, mn.y, mn.z), D3DXVECTOR3(mx.x, mx.y, mx.z), D3DXVECTOR3(mn.x, mn.y, mx.z),
            D3DXVECTOR3(mn.x, mx.y, mx.z), D3DXVECTOR3(mx.x, mn.y, mx.z), D3DXVECTOR3(mx.x, mn.y, mn.z),
            D3DXVECTOR3(mx.x, mx.y, mn.z), D3DXVECTOR3(mn.x, mx.y, mn.z)};
}

void DrawBox(const std::array<D3DXVECTOR3, 8>& corners, const D3DXCOLOR& colour)
{
    for (const auto& edge : kBoxEdges)
        CDebugInfo::GetInstance()->DrawLine(corners[size_t(edge[0])], corners[size_t(edge[1])], colour);
}

// The entry must fit entirely, with touching faces allowed. An object that crosses a split line
// therefore fits none of the four children and stays with the parent.
bool Contains(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
              const COctreeManager::CStaticObject& entry)
{
    return boxMax.x >= entry.boxMax.x && boxMax.y >= entry.boxMax.y && boxMax.z >= entry.boxMax.z &&
           entry.boxMin.x >= boxMin.x && entry.boxMin.y >= boxMin.y && entry.boxMin.z >= boxMin.z;
}

} // namespace

// --- static objects -------------------------------------------------------------------------

void COctreeManager::CStaticObject::UpdateBoundingPoints()
{
    if (object->GetMeshCount() == 0) {
        LogPrintf(
            "Error while updating bounding points for static object %s, object doesn't contain meshes.\n",
            object->GetName().c_str());
        // A zero box at the origin gives the tree defined bounds to work with.
        boxMax = boxMin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    boxMax = object->GetBoundingBoxMax(false);
    boxMin = object->GetBoundingBoxMin(false);
}

// --- nodes ------------------------------------------------------------------------------------

void COctreeManager::CNode::Build(const std::vector<CStaticObject*>& objects, const CNode* parent, int depth)
{
    // The root derives its box from the objects, whereas a child's box has been set by its parent
    // before this call. A node lists everything that fits in its box, including what its
    // descendants list again.
    m_Objects.clear();
    if (parent == nullptr) {
        m_Objects = objects;
        m_BoxMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        m_BoxMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
        for (const CStaticObject* entry : objects) {
            // The root box is the union of the object boxes, so at the root no object is left out.
            D3DXVec3Maximize(&m_BoxMax, &m_BoxMax, &entry->boxMax);
            D3DXVec3Minimize(&m_BoxMin, &m_BoxMin, &entry->boxMin);
        }
    } else {
        for (CStaticObject* entry : objects)
            if (Contains(m_BoxMin, m_BoxMax, *entry))
                m_Objects.push_back(entry);
    }
    // Has to follow the box calculation, because TestFrustum reads the corners and not the box.
    SetCorners();
    // A second build releases the old subtree.
    m_Children.clear();
    if (depth == 0)
        return;
    // Half extents in x and y. For x from 0 to 100, children 0 and 2 cover 0 to 50, children 1 and
    // 3 cover 50 to 100.
    const float hx = 0.5f * (m_BoxMax.x - m_BoxMin.x);
    const float hy = 0.5f * (m_BoxMax.y - m_BoxMin.y);
    for (int i = 0; i < kChildCount; ++i) {
        auto child = std::make_unique<CNode>();
        child->m_BoxMax = m_BoxMax;
        child->m_BoxMin = m_BoxMin;
        // 0: low x, high y; 1: high x, high y; 2: low x, low y; 3: high x, low y.
        if (i == 0 || i == 2)
            child->m_BoxMax.x -= hx;
        else
            child->m_BoxMin.x += hx;
        if (i == 0 || i == 1)
            child->m_BoxMin.y += hy;
        else
            child->m_BoxMax.y -= hy;
        m_Children.push_back(std::move(child));
    }
    // Children choose from this node's filtered list, so an object that did not fit here is not
    // tested further down.
    for (const std::unique_ptr<CNode>& child : m_Children)
        child->Build(m_Objects, this, depth - 1);
}

void COctreeManager::CNode::SetCorners()
{
    m_Corners = BoxCorners(m_BoxMin, m_BoxMax);
}

// Sets m_bWhollyVisible but does not reset it; Cull does that beforehand. The test is
// conservative: a box outside the frustum but not entirely behind any single plane still counts as
// visible.
void COctreeManager::CNode::TestFrustum(const std::array<std::array<float, 4>, 6>& planes)
{
    m_bVisible = true;
    int inside = 0;
    for (const std::array<float, 4>& plane : planes) {
        int insideThisPlane = 0;
        for (const D3DXVECTOR3& corner : m_Corners)
            if (plane[0] * corner.x + plane[1] * corner.y + plane[2] * corner.z + plane[3] > 0.0f)
                ++insideThisPlane;
        inside += insideThisPlane;
        // Every corner on or behind one plane (a value of exactly 0 included): outside.
        if (insideThisPlane == 0) {
            m_bVisible = false;
            return;
        }
    }
    // Eight corners in front of six planes make 48, which means the box lies completely inside.
    if (inside == 8 * 6)
        m_bWhollyVisible = true;
}

void COctreeManager::CNode::Cull(const std::array<std::array<float, 4>, 6>& planes)
{
    // With no objects here there are none below either, so the whole subtree can be skipped.
    if (m_Objects.empty())
        return;
    m_bWhollyVisible = false;
    TestFrustum(planes);
    // The node's list includes its descendants' objects, so one pass settles the subtree without
    // visiting the children.
    if (!m_bVisible) {
        for (CStaticObject* entry : m_Objects)
            entry->object->SetCulled(true);
        return;
    }
    if (m_bWhollyVisible) {
        for (CStaticObject* entry : m_Objects)
            entry->object->SetCulled(false);
        return;
    }
    // A partly visible node sets no flags itself. Objects that fit no child, and those in a partly
    // visible leaf, keep the unculled state that COctreeManager::Cull gave them beforehand.
    for (const std::unique_ptr<CNode>& child : m_Children)
        child->Cull(planes);
}

void COctreeManager::CNode::RemoveObject(const CStaticObject* entry)
{
    const auto found = std::find(m_Objects.begin(), m_Objects.end(), entry);
    if (found != m_Objects.end())
        m_Objects.erase(found);
    // The entry can be listed at several levels, so the search goes through the entire subtree; a
    // leftover pointer would dangle once the entry is destroyed.
    for (const std::unique_ptr<CNode>& child : m_Children)
        child->RemoveObject(entry);
}

int COctreeManager::CNode::CountNodes() const
{
    // Counts this node as well: a tree of depth 2 has 1 + 4 + 16 = 21 nodes.
    int count = 1;
    for (const std::unique_ptr<CNode>& child : m_Children)
        count += child->CountNodes();
    return count;
}

void COctreeManager::CNode::DrawDebugEmptyLeaves() const
{
    if (m_Children.empty() && m_Objects.empty())
        DrawBox(m_Corners, D3DXCOLOR(1, 0, 0, 1));
    for (const std::unique_ptr<CNode>& child : m_Children)
        child->DrawDebugEmptyLeaves();
}

// --- manager ------------------------------------------------------------------------------------

COctreeManager::COctreeManager(Scene* scene) : m_pScene(scene), m_pRoot(std::make_unique<CNode>()) {}

COctreeManager::~COctreeManager()
{
    // Objects still alive must not reach back into a deleted tree.
    for (const std::unique_ptr<CStaticObject>& entry : m_StaticObjects)
        entry->object->SetOctree(nullptr);
}

void COctreeManager::CollectStaticObjects()
{
    // Bone objects are gathered during the walk and made dynamic afterwards, since one visited
    // later in the walk could otherwise be marked static again.
    std::vector<GeomObject*> boneObjects;
    m_pScene->ForEachObject(".*", [&](Object* object) {
        if (object->GetType() != Object::kTypeGeomObject)
            return;
        auto* geometry = static_cast<GeomObject*>(object);
        // Done before the filters below, so geometry that does not become static also gets the
        // link to this tree.
        geometry->SetOctree(this);
        if (geometry->GetMeshCount() == 0 || geometry->IsBillboard())
            return;
        // A single bone in any mesh makes the object skinned, which keeps it out of the static
        // list.
        bool skinned = false;
        for (int i = 0; i < geometry->GetMeshCount(); ++i) {
            for (const MeshBone& bone : geometry->GetMesh(i)->GetBones()) {
                skinned = true;
                GeomObject* boneObject = m_pScene->GetGeomObject(bone.name);
                // Bones without a matching object are skipped, and an object shared by several
                // bones is stored once.
                if (boneObject != nullptr &&
                    std::find(boneObjects.begin(), boneObjects.end(), boneObject) == boneObjects.end())
                    boneObjects.push_back(boneObject);
            }
        }
        if (skinned || std::find(m_ExcludedObjects.begin(), m_ExcludedObjects.end(), geometry) !=
                           m_ExcludedObjects.end())
            return;
        geometry->SetStatic(true);
        m_StaticObjects.push_back(std::make_unique<CStaticObject>(geometry));
    });
    for (GeomObject* boneObject : boneObjects)
        boneObject->MakeDynamic();
    // A static object stays static only under a static top-level ancestor.
    const std::vector<Object*> topLevel = m_pScene->GetRoot()->GetChildren();
    // Iterates over a copy of the root's child list, so changes to that list cannot disturb the
    // loop.
    for (Object* object : topLevel)
        if (!object->IsStatic())
            object->MakeDynamic();
}

void COctreeManager::Build()
{
    CollectStaticObjects();
    Rebuild();
}

void COctreeManager::Rebuild()
{
    std::vector<CStaticObject*> entries;
    for (const std::unique_ptr<CStaticObject>& entry : m_StaticObjects) {
        // Bounds are refreshed before the tree is built, because Build sorts by these stored boxes
        // and not by the live objects.
        entry->UpdateBoundingPoints();
        // The pointers stay valid while m_StaticObjects grows, as the entries are allocated
        // separately.
        entries.push_back(entry.get());
    }
    m_pRoot->Build(entries, nullptr, kTreeDepth);
}

void COctreeManager::Cull()
{
    if (m_StaticObjects.empty() || !m_bEnabled)
        return;
    // Clearing first is essential: the tree walk leaves some objects untouched, and they would
    // otherwise keep last time's flag.
    ClearCulledFlags();
    m_pRoot->Cull(Camera::GetAppliedFrustumPlanes());
}

void COctreeManager::SetEnabled(bool enabled)
{
    // Cull does nothing while disabled, so flags left set would keep objects culled indefinitely.
    if (m_bEnabled && !enabled)
        ClearCulledFlags();
    m_bEnabled = enabled;
}

void COctreeManager::ClearCulledFlags()
{
    for (const std::unique_ptr<CStaticObject>& entry : m_StaticObjects)
        entry->object->SetCulled(false);
}

int COctreeManager::GetCulledCount() const
{
    return static_cast<int>(std::count_if(m_StaticObjects.begin(), m_StaticObjects.end(),
                                          [](const auto& entry) { return entry->object->IsCulled(); }));
}

void COctreeManager::RemoveStaticObject(GeomObject* object)
{
    const auto found = std::find_if(m_StaticObjects.begin(), m_StaticObjects.end(),
                                    [object](const auto& entry) { return entry->object == object; });
    if (found == m_StaticObjects.end())
        return;
    // The order matters: the nodes give up their pointers before the erase destroys the entry. An
    // object that is not in the list is left alone.
    m_pRoot->RemoveObject(found->get());
    m_StaticObjects.erase(found);
    // Later calls to Cull no longer reach this object, so a set flag would never be cleared by
    // them.
    object->SetCulled(false);
}

void COctreeManager::RemoveStaticObject(Object* object)
{
    // The type check is what makes the static_cast valid; null and other node types are ignored.
    if (object != nullptr && object->GetType() == Object::kTypeGeomObject)
        RemoveStaticObject(static_cast<GeomObject*>(object));
}

void COctreeManager::AddExcludedStaticObject(GeomObject* object)
{
    m_ExcludedObjects.push_back(object);
}

void COctreeManager::AddExcludedStaticObject(const std::string& name)
{
    GeomObject* object = m_pScene->GetGeomObject(name);
    // An unknown name is logged and nothing is added, which keeps null out of the exclusion list.
    if (object == nullptr) {
        LogPrintf("Error at function COctreeManager::AddExcludedStaticObject no object with name %s\n",
                  name.c_str());
        return;
    }
    m_ExcludedObjects.push_back(object);
}

void COctreeManager::SetStaticMeshesCulling(bool on)
{
    // Affects the objects that are static at the time of the call; ones collected later are not
    // changed.
    for (const std::unique_ptr<CStaticObject>& entry : m_StaticObjects)
        for (int i = 0; i < entry->object->GetMeshCount(); ++i)
            entry->object->GetMesh(i)->SetCulling(on);
}

void COctreeManager::PrintStaticObjects() const
{
    const std::string rule(50, '=');
    LogPrintf("%s\n", rule.c_str());
    LogPrintf("= Scene static objects (%d)\n", GetStaticObjectCount());
    int position = 1;
    for (const std::unique_ptr<CStaticObject>& entry : m_StaticObjects)
        LogPrintf("(% 4i) Static object: \"%s\"\n", position++, entry->object->GetName().c_str());
    LogPrintf("%s\n", rule.c_str());
}

void COctreeManager::DrawDebug() const
{
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    char text[96];
    std::snprintf(text, sizeof(text), "Total object count: %zu", m_StaticObjects.size());
    overlay->DrawText(200, 100, text, D3DXCOLOR(1, 1, 1, 1));
    std::snprintf(text, sizeof(text), "Cctree occluded count: %d", GetCulledCount());
    overlay->DrawText(200, 120, text, D3DXCOLOR(1, 1, 1, 1));
    // Empty leaves appear in red and the objects' stored boxes in white. The white boxes show the
    // bounds from the last Rebuild, even if an object has moved since.
    m_pRoot->DrawDebugEmptyLeaves();
    for (const std::unique_ptr<CStaticObject>& entry : m_StaticObjects)
        DrawBox(BoxCorners(entry->boxMin, entry->boxMax), D3DXCOLOR(1, 1, 1, 1));
}
