// Culling of the scene's static geometry with a fixed tree of boxes.
//
// After loading, the static geometry objects (those that never move: not billboards, not
// skinned, not bones of skinned meshes, not under a moving top-level object) are
// collected with their world boxes, and a tree is built over them: the root box encloses
// them all, and every node has four children halving its box in x and y (z is up), three
// levels deep (85 nodes). Each frame the tree is tested against the applied frustum
// planes; the static objects of nodes wholly outside are marked culled, and the drawing
// of a culled object does nothing.
#pragma once

#include "Platform/D3DX9Math.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;

class COctreeManager {
public:
    static constexpr int kTreeDepth = 3;
    static constexpr int kChildCount = 4;

    struct CStaticObject {
        explicit CStaticObject(GeomObject* object) : object(object) {}
        // The world box of the object's own meshes (children excluded).
        void UpdateBoundingPoints();

        GeomObject* object;
        D3DXVECTOR3 boxMax{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 boxMin{0.0f, 0.0f, 0.0f};
    };

    class CNode {
    public:
        // The root (no parent) takes every object and the box around them; a child keeps
        // the objects of its parent that lie wholly inside the box the parent gave it.
        // Above depth 0 the node gets four children halving its box in x and y.
        void Build(const std::vector<CStaticObject*>& objects, const CNode* parent, int depth);
        // Marks the objects of a node wholly outside the planes culled and those of a node
        // wholly inside unculled; straddling nodes pass the question to their children.
        void Cull(const std::array<std::array<float, 4>, 6>& planes);
        // The frustum test of Cull without marking objects.
        void TestFrustum(const std::array<std::array<float, 4>, 6>& planes);
        // Takes the first occurrence of the entry out of this node and every descendant.
        void RemoveObject(const CStaticObject* entry);
        int CountNodes() const;

        const std::vector<std::unique_ptr<CNode>>& GetChildren() const { return m_Children; }
        const std::vector<CStaticObject*>& GetObjects() const { return m_Objects; }
        const D3DXVECTOR3& GetBoxMax() const { return m_BoxMax; }
        const D3DXVECTOR3& GetBoxMin() const { return m_BoxMin; }
        void SetBoxMax(const D3DXVECTOR3& value) { m_BoxMax = value; }
        void SetBoxMin(const D3DXVECTOR3& value) { m_BoxMin = value; }
        bool IsVisible() const { return m_bVisible; }
        bool IsWhollyVisible() const { return m_bWhollyVisible; }
        static int GetSplitCount() { return kChildCount; }
        void DrawDebugEmptyLeaves() const;

    private:
        void SetCorners();

        std::vector<std::unique_ptr<CNode>> m_Children;
        std::vector<CStaticObject*> m_Objects;
        std::array<D3DXVECTOR3, 8> m_Corners{};
        D3DXVECTOR3 m_BoxMax{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 m_BoxMin{0.0f, 0.0f, 0.0f};
        bool m_bVisible = true;
        bool m_bWhollyVisible = false;
    };

    explicit COctreeManager(Scene* scene);
    COctreeManager(const COctreeManager&) = delete;
    COctreeManager& operator=(const COctreeManager&) = delete;
    ~COctreeManager();

    void CollectStaticObjects();
    // Collects, updates the boxes and builds the tree.
    void Build();
    // Boxes updated and the tree built again over the current static objects.
    void Rebuild();
    // Clears every culled flag, then culls with the applied frustum planes; nothing
    // without static objects or while switched off.
    void Cull();
    // Switching off clears every culled flag.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    void ClearCulledFlags();
    int GetCulledCount() const;
    int GetStaticObjectCount() const { return static_cast<int>(m_StaticObjects.size()); }
    const CNode& GetRoot() const { return *m_pRoot; }
    void RemoveStaticObject(GeomObject* object);
    void RemoveStaticObject(Object* object);
    void AddExcludedStaticObject(GeomObject* object);
    void AddExcludedStaticObject(const std::string& name);
    void SetStaticMeshesCulling(bool on);
    void PrintStaticObjects() const;
    void DrawDebug() const;

private:
    Scene* m_pScene;
    std::vector<std::unique_ptr<CStaticObject>> m_StaticObjects;
    std::vector<GeomObject*> m_ExcludedObjects;
    std::unique_ptr<CNode> m_pRoot;
    bool m_bEnabled = true;
};
