// Owns the units of one scene: creates them from scene objects by name, lists them in id
// order, deletes them, answers where they stand, and drives them once a frame from the
// host, whose Lua state resumes their coroutines.
//
// The scene and the net are borrowed; units made before SetScene or SetSurfaceNet keep
// what they were given.
//
// A unit made for scripts has a script object of the class "Unit" that the manager owns
// (LuaBinding::Adopt) and keeps as the global of the unit's name; deleting the unit
// detaches that object first. The manager is destroyed before its Lua state is closed.
#pragma once

#include "Units/LuaBinding.h"

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDebugInfo;
class CPath;
class CUnit;
class Object;
struct UnitCollision;
class Scene;
class SurfaceNet;

class UnitManager {
public:
    explicit UnitManager(lua_State* state);
    // Deletes every unit (detaching its script object), then logs "Unit manager deleted. \n".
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
    // The same for scripts, from inside a script call on `state`: the script object comes
    // from calling the global "Unit" and must be a new unit; the AI function becomes the
    // unit's first coroutine. Null (logged) when anything is missing.
    CUnit* CreateUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
                      const std::string& aiFunction, lua_State* state);
    CUnit* FindUnit(const std::string& name) const;
    int GetUnitCount() const { return static_cast<int>(m_Units.size()); }
    CUnit* GetUnitAt(int index) const;
    // Releases the unit's script references on `state` (the manager's when null) and
    // deletes it. While the manager updates, the unit leaves the list at once and is
    // deleted after the units' turn: its own coroutine may be the caller.
    void DeleteUnit(const std::string& name, lua_State* state = nullptr);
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

    // Updates the units listed now that are still listed when their turn comes.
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

    // --- naming and cloning (UnitManagerClone.cpp), the collision pass (UnitCollisionPass.cpp)
public:
    // A unit on the named dummy and mesh. A unit name asked for before makes suffixed
    // copies ("_01" for the second request) of the dummy's subtree and of the mesh, and
    // the unit is named unit + "_" + copied mesh. A failed request still counts the name.
    CUnit* AddUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName);
    // The script forms, for the host: run on the manager's state as a protected script
    // call, so a script error on the way is logged and answered with null.
    CUnit* AddUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
                   const std::string& aiFunction);
    CUnit* Clone(const std::string& sourceName, const std::string& postfix, const std::string& aiFunction);
    // The same from inside a script call on `state`.
    CUnit* AddScriptUnit(lua_State* state, const std::string& dummyName, const std::string& meshName,
                         const std::string& unitName, const std::string& aiFunction);
    CUnit* CloneScriptUnit(lua_State* state, const std::string& sourceName, const std::string& postfix,
                           const std::string& aiFunction);
    int GetUnitNameCount(const std::string& unitName) const;
    // A unit on copies of the source's objects named with the postfix, taking over the
    // source's settings; null (logged) for an unknown source, an empty postfix or a taken name.
    CUnit* Clone(const std::string& sourceName, const std::string& postfix);
    void CloneUnitHierarchy(const std::string& unitName, const std::string& postfix);
    // Copies the subtree breadth first, each copy named with the suffix, and files the
    // copies in the scene; the root's copy hangs under the root's parent. A copy whose
    // name is taken is logged and dropped with the copies below it.
    void CloneObjectHierarchy(Object* root, const std::string& suffix);
    // Whether the geometry copies of clones get their own vertex data.
    void SetCloneUnitMeshes(bool on) { m_bCloneUnitMeshes = on; }
    bool GetCloneUnitMeshes() const { return m_bCloneUnitMeshes; }

    // Whether the two units come within their radii during the next 1.5 s of their
    // paths; the meeting point is the middle between them there. `undisturbed` looks
    // ahead at the speeds they had before a slow-down or stop.
    bool PredictCollision(CUnit& a, CUnit& b, D3DXVECTOR3* point, bool undisturbed);
    bool IsPairListed(const CUnit* a, const CUnit* b) const;
    // Records every predicted meeting of a pair that has no record yet.
    void DetectCollisions();
    // Advances the record; true when it is to be dropped.
    bool ResolveCollision(UnitCollision& collision);
    void DropResolvedCollisions();
    const std::vector<std::shared_ptr<UnitCollision>>& GetCollisions() const { return m_Collisions; }
    // Into the process-wide overlay, or the given one.
    void DebugDrawCollisions();
    void DebugDrawCollisions(CDebugInfo& overlay);
    // The time base of the collision pass.
    CLocalTimer& GetTimer() { return m_Timer; }

private:
    struct UnitNames {
        std::string dummy;
        std::string mesh;
        std::string unit;
    };
    // The names a request gets: a repeated unit name copies the objects under a suffix.
    UnitNames NameRequest(const std::string& dummyName, const std::string& meshName,
                          const std::string& unitName);
    // Null `aiFunction`: a unit without script.
    CUnit* MakeUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
                    const std::string* aiFunction, lua_State* state);
    CUnit* CloneUnit(const std::string& sourceName, const std::string& postfix, const std::string* aiFunction,
                     lua_State* state);
    // The new unit that calling "Unit" made, adopted and stored as the global `unitName`;
    // null (logged) when the call made none.
    std::unique_ptr<CUnit> MakeScriptObject(lua_State* state, const std::string& unitName, int& reference);
    // The unit's coroutines and script object let go, the object detached when it is the
    // unit's own.
    void ReleaseScriptObject(CUnit& unit, lua_State* state);
    bool IsListed(const CUnit* unit) const;
    void DeleteLeftUnits(lua_State* state);

    // Records hold plain unit pointers: a unit leaving the list takes its records along.
    void ForgetCollisionsOf(const CUnit* unit);
    void StartResolving(UnitCollision& collision);
    // Sidesteps to the unit's right when that cell of the net is complete, else to its left.
    void StepAside(CUnit& unit);
    bool IsCellComplete(const D3DXVECTOR3& point) const;

    std::map<std::string, int> m_UnitNameCounts;
    bool m_bCloneUnitMeshes = true;
    std::vector<std::shared_ptr<UnitCollision>> m_Collisions;
    CLocalTimer m_Timer;
    // The units of the running update, and those deleted during it.
    bool m_bUpdating = false;
    std::vector<CUnit*> m_UpdateOrder;
    std::vector<std::unique_ptr<CUnit>> m_LeftUnits;

    // --- the script class "UnitManager" (UnitManagerScript.cpp) ----------------------------
public:
    static const char className[];
    static const LuaBinding<UnitManager>::MethodEntry methods[];

    int ScriptAddUnit(lua_State* state);
    int ScriptSetUsageFrustumCulling(lua_State* state);
    int ScriptSetBoundingBoxScale(lua_State* state);
    int ScriptOutputDebugInfo(lua_State* state);
    int ScriptClone(lua_State* state);
    int ScriptGetUnit(lua_State* state);
    int ScriptAddCustomPathPoint(lua_State* state);
    int ScriptBuildCustomPath(lua_State* state);
    int ScriptRebuildCustomPath(lua_State* state);
    int ScriptSetPathLoop(lua_State* state);
    int ScriptGetCustomPathLength(lua_State* state);
    int ScriptAddNodesToCollectionByPosition(lua_State* state);
    int ScriptAddNodesToCollectionByBoundingBox(lua_State* state);
    int ScriptReversePathPoints(lua_State* state);
    int ScriptSetCloneUnitMeshes(lua_State* state);
    int ScriptDeleteUnit(lua_State* state);

private:
    // BuildCustomPath and RebuildCustomPath: name and type with their two lines.
    int BuildCustomPathFromScript(lua_State* state, bool rebuild);
};
