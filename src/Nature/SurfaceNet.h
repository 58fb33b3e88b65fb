// The height field of one scene object (a terrain patch): a regular net of samples,
// loaded from the object's surface cache file or made by casting rays straight down
// onto the object. The grass asks it for surface heights and the grid's extent.
#pragma once

#include "Nature/RegularNet.h"
#include "Platform/D3DX9Math.h"

#include <vector>

class CDebugInfo;
class GeomObject;

class SurfaceNet {
public:
    SurfaceNet() = default;
    ~SurfaceNet();
    SurfaceNet(const SurfaceNet&) = delete;
    SurfaceNet& operator=(const SurfaceNet&) = delete;

    // A node wherever a ray straight down at a grid position hits the object.
    bool Generate(GeomObject* source, int cellsX, int cellsY);
    // The cache file of the main storage, when it was made from this object's geometry
    // and (for a required count other than 0) has these cell counts.
    bool Load(const char* fileName, GeomObject* source, int requiredCellsX, int requiredCellsY);
    // Writes the cache file of a built net at a disk path.
    bool Save(const char* path);

    // The surface point above or below (x, y), interpolated on the triangle of its cell
    // that holds it; false where a corner of the cell is missing or outside the grid.
    // A net that is not built answers true and leaves the point as it was.
    bool GetSurfacePoint(float x, float y, D3DXVECTOR3* point) const;

    // --- the units' searches and look-ups (SurfaceNetUnits.cpp) -------------------------
    // Each answers false, null or 0 while the net is not built.
    // The caller has put x and y into the point; on the surface it gets the height. True
    // when the net is not built, on the surface, or within one cell's width plus height
    // of the nearest node.
    bool IsValidPosition(float x, float y, D3DXVECTOR3& point);
    RegularNet::Node* GetNode(int row, int column) const;
    // The node at the cell of (x, y), else the first present one around it.
    RegularNet::Node* FindNodeNear(float x, float y) const;
    // `path` is emptied first.
    bool FindPath(RegularNet::Node* start, RegularNet::Node* target, std::vector<RegularNet::Node*>& path,
                  bool smooth);
    bool FindPathFromPosition(const D3DXVECTOR3& position, RegularNet::Node* target,
                              std::vector<RegularNet::Node*>& path, bool smooth);
    RegularNet::Node* GetRandomNode();
    RegularNet::Node* GetRandomNodeInRange(float minRadius, float maxRadius, const D3DXVECTOR3& centre);
    float GetMinHeight() const;
    void DebugDraw(CDebugInfo& overlay, int option) const;

    float GetOriginX() const { return m_Net.GetOriginX(); }
    float GetOriginY() const { return m_Net.GetOriginY(); }
    float GetMaxX() const { return m_Net.GetMaxX(); }
    float GetMaxY() const { return m_Net.GetMaxY(); }
    // 0 while the net is not built.
    float GetMaxHeight() const { return m_bBuilt ? m_Net.GetMaxHeight() : 0.0f; }
    bool IsBuilt() const { return m_bBuilt; }
    GeomObject* GetSourceObject() const { return m_pSourceObject; }
    RegularNet& GetNet() { return m_Net; }
    const RegularNet& GetNet() const { return m_Net; }

private:
    // Links, flat list and node values of a net that has just got its nodes.
    void FinishBuilding();

    GeomObject* m_pSourceObject = nullptr;
    bool m_bBuilt = false;
    RegularNet m_Net;
};
