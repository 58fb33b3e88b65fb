// Owns the units of one scene: creates them from scene objects by name, lists them in id
// order, deletes them, answers where they stand, and drives them once a frame from the
// host, whose Lua state resumes their coroutines.
//
// The scene and the net are borrowed; units made before SetScene or SetSurfaceNet keep
// what they were given.
#pragma once

#include "Platform/D3DX9Math.h"

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDebugInfo;
class CPath;
class CUnit;
class Scene;
class SurfaceNet;

class UnitManager {
public:
    explicit UnitManager(lua_State* state);
    // Deletes every unit, then logs "Unit manager deleted. \n".
    ~UnitManager();
    UnitManager(const UnitManager&) = delete;
    UnitManager& operator=(const UnitManager&) = delete;

    void SetScene(Scene* scene) { m_pScene = scene; }
    Scene* GetScene() const { return m_pScene; }
    void SetSurfaceNet(SurfaceNet* net) { m_pSurfaceNet = net; }
    SurfaceNet* GetSurfaceNet() const { return m_pSurfaceNet; }
    // The registry reference of coroutine.resume; -1 without a state.
    int GetResumeRef() const { return m_ResumeRef; }

    // A unit on the dummy and mesh of those names, without a script; null (logged) when
    // an object is missing or the unit name is taken.
    CUnit* CreateUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName);
    CUnit* FindUnit(const std::string& name) const;
    int GetUnitCount() const { return static_cast<int>(m_Units.size()); }
    CUnit* GetUnitAt(int index) const;
    void DeleteUnit(const std::string& name);
    // Takes the unit out of the list without deleting it.
    void RemoveUnit(CUnit* unit);

    void SetUsageFrustumCulling(bool on);
    void SetBoundingBoxScale(float scale);
    void OutputDebugInfo(bool on);
    bool GetOutputDebugInfo() const { return m_bOutputDebugInfo; }

    // Another unit stands closer horizontally than the two radii.
    bool IsPositionOccupied(const D3DXVECTOR3& point, const CUnit* unit) const;
    bool IsUnitOverlapping(const CUnit* unit) const;
    // The other unit nearest in 3D; the first of equal distances.
    CUnit* GetNearestUnit(const CUnit* unit) const;
    // A random node of the net's named collection; the origin when there is none.
    D3DXVECTOR3 GetRandomCollectionPosition(const std::string& name) const;

    void Update(lua_State* state);

    // --- named custom paths built from pending points (UnitManagerCustomPaths.cpp) --------
    void AddCustomPathPoint(float x, float y, float z);
    void ReversePathPoints();
    const std::vector<D3DXVECTOR3>& GetPendingPathPoints() const { return m_PendingPathPoints; }
    // type is "Points", "Polyline", "PointsSurface" or "FilletRect".
    void BuildCustomPath(const std::string& name, const std::string& type);
    // Builds into the named path in place; a failed rebuild leaves the name without a path.
    void RebuildCustomPath(const std::string& name, const std::string& type);
    void BuildCustomPathPoints(const std::string& name, bool reuse);
    void BuildCustomPathPolyline(const std::string& name, bool reuse);
    void BuildCustomPathPointsSurface(const std::string& name, bool reuse);
    void BuildCustomPathFilletRect(const std::string& name, bool reuse);
    void SetPathLoop(const std::string& name, bool loop);
    CPath* GetCustomPath(const std::string& name) const;
    float GetCustomPathLength(const std::string& name) const;
    void DeleteCustomPaths();
    // Every custom path in name order, into the process-wide overlay or the given one.
    void DebugDrawPaths();
    void DebugDrawPaths(CDebugInfo& overlay);

private:
    void BuildCustomPathOfType(const std::string& name, const std::string& type, bool reuse,
                               const char* function);
    // The named path when reusing one, else a new one; either on the manager's net.
    std::unique_ptr<CPath> TakeCustomPath(const std::string& name, bool reuse);
    // Files the path under the name when it was built; always empties the pending points.
    void FinishCustomPath(const std::string& name, std::unique_ptr<CPath> path, bool built,
                          const char* error);

    std::vector<std::unique_ptr<CUnit>> m_Units;
    Scene* m_pScene = nullptr;
    SurfaceNet* m_pSurfaceNet = nullptr;
    int m_NextUnitId = 1;
    lua_State* m_pState;
    int m_ResumeRef = -1;
    bool m_bOutputDebugInfo = false;
    std::map<std::string, std::unique_ptr<CPath>> m_CustomPaths;
    std::vector<D3DXVECTOR3> m_PendingPathPoints;
};
