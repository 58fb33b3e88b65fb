// A regular grid of height samples over the x-y plane. Each present sample is a node
// that links to its present neighbours (at most eight) with a weight that makes nodes
// at the edge of the surface dearer to enter; the units search paths over the links and
// pick nodes at random, from the whole net or from named node collections.
#pragma once

#include "Nature/SurfaceHash.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDebugInfo;
class GeomObject;
class NodeCollection;

class RegularNet {
public:
    class Node;

    struct Link {
        float weight = 0.0f;
        Node* target = nullptr;
    };

    class Node {
    public:
        static constexpr size_t kMaxLinks = 8;

        explicit Node(const D3DXVECTOR3& position);

        void AddLink(float weight, Node* target) { m_Links.push_back({weight, target}); }
        int GetLinkCount() const { return static_cast<int>(m_Links.size()); }
        // {0, null} at or past the count.
        Link GetLink(int index) const;
        // Ignored at or past the count.
        void SetLinkWeight(int index, float weight);
        void ClearLinks() { m_Links.clear(); }
        void RemoveLinksTo(const Node* target);

        int32_t GetSearchMark() const { return m_SearchMark; }
        void SetSearchMark(int32_t mark) { m_SearchMark = mark; }
        float GetValue() const { return m_Value; }
        void ResetValue() { m_Value = 0.0f; }
        const D3DXVECTOR3& GetPosition() const { return m_Position; }
        void SetPosition(const D3DXVECTOR3& position) { m_Position = position; }
        float GetHeight() const { return m_Position.z; }

    private:
        D3DXVECTOR3 m_Position;
        int32_t m_SearchMark = 0;
        std::vector<Link> m_Links;
        float m_Value;
    };

    RegularNet();
    ~RegularNet();
    RegularNet(const RegularNet&) = delete;
    RegularNet& operator=(const RegularNet&) = delete;

    // A grid of nodesX x nodesY empty slots (none when either cell count is below 1),
    // replacing whatever the net held.
    void Init(float originX, float originY, float sizeX, float sizeY, int nodesX, int nodesY);
    // A node at the slot with the given height, replacing the one there; nothing
    // outside the grid.
    void AddNode(int row, int column, float height);
    // Destroys the node at the slot; it leaves the flat list, the work lists, the node
    // collections and its neighbours' links with it. Min and max height stay.
    void RemoveNode(int row, int column);
    // Null outside the grid and at an empty slot.
    Node* GetNode(int row, int column) const;

    // Reads a cache file through the main storage. A missing file fails silently; a
    // malformed one, another object's (hash) or another grid size (a required count of
    // 0 accepts any) is logged and fails.
    bool Load(const char* fileName, const SurfaceHash& expected, int requiredCellsX, int requiredCellsY);
    // Writes a cache file at a disk path; false when it cannot be written.
    bool Save(const char* path, const SurfaceHash& hash) const;

    // Links every node to its neighbours afresh.
    void BuildLinks();
    void ResetNodeValues();
    // Null when the net has no nodes, else the flat list's entry rand() % count.
    Node* GetRandomNode();
    // Every node in row-then-column order; built once, on first use.
    void BuildFlatList();
    // Frees everything the net holds; nothing uses it afterwards.
    void Clear();

    // One white line per link, so a pair of linked nodes gives two.
    void DebugDraw(CDebugInfo& overlay) const;

    // Owned by the net; the units create and fill them.
    NodeCollection* AddNodeCollection(const std::string& name);
    int GetNodeCollectionCount() const { return static_cast<int>(m_NodeCollections.size()); }
    NodeCollection* GetNodeCollection(int index) const { return m_NodeCollections[index].get(); }
    void ClearNodeCollections();

    // Scratch lists and flag of the units' path search.
    std::vector<Node*>& GetWorkList(int index) { return index == 0 ? m_WorkList0 : m_WorkList1; }
    bool GetSearchState() const { return m_bSearchState; }
    void SetSearchState(bool state) { m_bSearchState = state; }
    // The process-wide option of the units' path search: slope thinning and the
    // smallest-mark trace-back. Off unless the units switch it on.
    static bool GetPathSearchOption() { return s_bPathSearchOption; }
    static void SetPathSearchOption(bool on) { s_bPathSearchOption = on; }

    // --- the units' path search (RegularNetPathSearch.cpp) ---------------------------------
    // Breadth first over the links from start to target. On success the nodes from start
    // to target are appended to `path` (thinned when `smooth`); otherwise `path` stays as
    // it was. False also for a null node or start = target.
    bool FindPath(Node* start, Node* target, std::vector<Node*>& path, bool smooth);
    // From the grid corner around `position` that lies towards the target.
    bool FindPathFromPosition(const D3DXVECTOR3& position, Node* target, std::vector<Node*>& path,
                              bool smooth);
    // Marks the unmarked neighbours of the first work list with `mark` into the second;
    // stops when it reaches the target.
    void ExpandWave(int32_t mark, const Node* target);
    // The marked nodes back from target to start, then turned round: start first.
    void TraceBack(Node* start, Node* target, std::vector<Node*>& path) const;
    // The node the trace-back steps to from `current`; `current` itself when it is start.
    Node* ChooseStep(const Node* start, Node* current) const;
    // Drops every middle node whose neighbours on either side lie closer than the
    // threshold, keeping the last kept node as anchor; the new count.
    int SmoothPath(std::vector<Node*>& path, float threshold) const;
    // One pass of pairwise thinning; whether a node was dropped.
    bool SmoothPathOnce(std::vector<Node*>& path, float threshold) const;
    // Keeps the nodes where the slope changes or a straight step would leave the surface.
    void SmoothPathBySlope(std::vector<Node*>& path);
    static bool IsShortcut(const Node* from, const Node* to, float threshold);

    // --- positions on the grid (RegularNetQueries.cpp) -------------------------------------
    // The row and column of a position, truncated; none for a position whose row or
    // column is not a finite number within the grid's reach (that is outside the grid).
    struct Cell {
        int row = 0;
        int column = 0;
    };
    std::optional<Cell> FindCell(float x, float y) const;
    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
    int GetColumnCount() const { return m_Rows.empty() ? 0 : static_cast<int>(m_Rows.front().size()); }
    // The corner of the position's cell that lies most towards the target.
    Node* FindNodeTowards(const D3DXVECTOR3& position, const Node* target);
    Node* FindNearestNode(const D3DXVECTOR3& position);
    // Whether all four corners of the position's cell exist.
    bool IsCellComplete(const D3DXVECTOR3& position) const;
    bool IsSegmentOnSurface(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int steps) const;
    // Whether a path leads from the first node to every other one; logs when not.
    bool AllNodeReachable();
    // A random node whose cell lies between the radii (grid distance) from the centre's cell.
    Node* GetRandomNodeInRange(float minRadius, float maxRadius, const D3DXVECTOR3& centre);

    // --- named collections (RegularNetCollections.cpp) -------------------------------------
    NodeCollection* CreateNodeCollection(const std::string& name);
    NodeCollection* FindNodeCollection(const std::string& name) const;
    void AddNodeToCollection(const std::string& name, Node* node);
    void AddNodesToCollectionByPosition(float radius, const std::string& name, const D3DXVECTOR3& centre);
    // Only the collection is made: adding by a bounding box is not supported.
    void AddNodesToCollectionByBoundingBox(const std::string& name, const GeomObject* object);
    Node* GetRandomNodeFromCollection(const std::string& name) const;

    float GetOriginX() const { return m_OriginX; }
    float GetOriginY() const { return m_OriginY; }
    float GetCellWidth() const { return m_CellWidth; }
    float GetCellHeight() const { return m_CellHeight; }
    int GetCellsX() const { return m_CellsX; }
    int GetCellsY() const { return m_CellsY; }
    float GetMinHeight() const { return m_MinHeight; }
    float GetMaxHeight() const { return m_MaxHeight; }
    float GetSizeX() const { return m_SizeX; }
    float GetSizeY() const { return m_SizeY; }
    float GetMaxX() const { return m_OriginX + m_SizeX; }
    float GetMaxY() const { return m_OriginY + m_SizeY; }
    int GetFlatNodeCount() const { return static_cast<int>(m_FlatList.size()); }
    Node* GetFlatNode(int index) const { return m_FlatList[index]; }

private:
    using Row = std::vector<std::unique_ptr<Node>>;

    void LinkNeighbours(int row, int column);
    void DestroyNodes();
    // Drops every pointer to a node about to be destroyed.
    void ForgetNode(const Node* node);

    std::vector<Row> m_Rows;
    bool m_bFlatListBuilt = false;
    std::vector<Node*> m_FlatList;
    float m_SizeX = 0.0f;
    float m_SizeY = 0.0f;
    float m_CellHeight = 0.0f;
    float m_CellWidth = 0.0f;
    float m_OriginX = 0.0f;
    float m_OriginY = 0.0f;
    int32_t m_CellsY = 0;
    int32_t m_CellsX = 0;
    float m_MinHeight;
    float m_MaxHeight;
    std::vector<Node*> m_WorkList0;
    std::vector<Node*> m_WorkList1;
    bool m_bSearchState = false;
    std::vector<std::unique_ptr<NodeCollection>> m_NodeCollections;
    // The slope thinning's copy of the path, kept so that searches allocate nothing.
    std::vector<Node*> m_SmoothingCopy;

    static inline bool s_bPathSearchOption = false;
};
