// A script-driven character of the scene: a dummy node whose local matrix it writes, a
// geometry object that is seen, a path on the walkable surface net, its own timer, an
// animation controller, Lua coroutines that run its behaviour, string variables and a
// block of settings. The unit manager creates, lists, updates and deletes units.
//
// The unit owns its animation controller; the scene objects, the net and the manager
// are borrowed. Its files: Unit.cpp (life, settings, variables), UnitCoroutines.cpp,
// UnitPlacement.cpp, UnitMovement.cpp, UnitCollisions.cpp, and the script class "Unit"
// in UnitScript*.cpp.
#pragma once

#include "Units/AnimationController.h"
#include "Units/LuaBinding.h"
#include "Units/Path.h"
#include "Units/UnitMath.h"
#include "Units/UnitTypes.h"

#include "Engine/Graphics/FrustumPlanes.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <lua.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AnimationController;
class CDebugInfo;
class GeomObject;
class Object;
class Scene;
class SurfaceNet;
class UnitManager;

class CUnit {
public:
    static constexpr int kAvoidRight = 1;
    static constexpr int kAvoidLeft = 2;

    CUnit();
    // Hides the dummy's geometry, leaves the manager's list and keeps the scene objects.
    ~CUnit();
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    // --- life, settings, variables (Unit.cpp) -------------------------------------------
    // The dummy and its world position.
    void SetDummyObject(Object* dummy);
    // The collision radius from the mesh's world box, and the local box corners.
    void SetMeshObject(GeomObject* mesh);
    // Also the path's net; the height change rate follows the net's cells.
    void SetSurfaceNet(SurfaceNet* net);
    // The settings a clone takes over from its source; nothing else.
    void CopySettings(const CUnit& source);
    void SetVariable(const std::string& name, const std::string& value);
    bool GetVariable(const std::string& name, std::string& value) const;
    static const char* GetUnitStateText(UnitState state);
    const char* GetUnitState() const { return GetUnitStateText(m_State); }
    // The geometry under the dummy, while the unit has a mesh.
    void SetVisible(bool visible);

    // --- coroutines and the frame (UnitCoroutines.cpp) ------------------------------------
    bool CreateCoroutine(lua_State* state, const std::string& functionName);
    bool AddCoroutine(lua_State* state, const std::string& functionName);
    // Drops the registry references of the coroutines; their globals stay.
    void ReleaseCoroutines(lua_State* state);
    void ResumeCoroutines(lua_State* state);
    // The per-frame update the manager calls.
    void Update(lua_State* state);

    // --- placement and orientation (UnitPlacement.cpp) --------------------------------
    void UpdateTransform(float previousHeight);
    float RotateTowards(float target);
    float RotateTowardsProfiled(float target);
    bool TurnTo(const D3DXVECTOR3& point);
    bool TurnToPathDirection(const D3DXVECTOR3& point);
    void TurnToPositionAtOnce(const D3DXVECTOR3& point);
    void TurnByAngle(float angle);
    void TurnLeft(float angle);
    void TurnRight(float angle);
    bool SetPosition(const D3DXVECTOR3& point);
    void ForceSetPosition(const D3DXVECTOR3& point);
    bool SetRandomPosition(const D3DXVECTOR3& centre, float radius);
    bool SetPositionOnPath(float distance);
    void SetScale(float scale);
    void SetUserAngles(float xDegrees, float yDegrees, float zDegrees);
    // One of the three; takes effect at the next matrix update.
    void SetUserAngle(int axis, float degrees);
    const D3DXVECTOR3& GetUserAngles() const { return m_UserAngles; }
    // Placed on the object, facing along its yaw; the heading snaps.
    void SetPositionFromObject(Object& object);
    void Link(Object* object);
    void Unlink(Object* object);
    float GetDistanceToUnit(const CUnit& other) const;
    bool IsInFOV(const CUnit* other) const;
    bool GetRandomSurfacePosition(D3DXVECTOR3& point);
    D3DXVECTOR3 GetRandomSurfacePositionEx(const D3DXVECTOR3& centre, float minRadius, float maxRadius);
    D3DXVECTOR3 GetRandomSurfacePositionCollection(const std::string& name);
    bool IsValidSurfacePosition(float x, float y) const;

    // --- movement (UnitMovement.cpp) --------------------------------------------------
    void UpdateSpeed();
    bool BuildPath(const D3DXVECTOR3& point);
    void FollowPath(const D3DXVECTOR3& point);
    void MoveTo(const D3DXVECTOR3& point);
    void FollowRoundPath(const D3DXVECTOR3& centre, const D3DXVECTOR3& end);
    void Move();
    void SetUseAcceleration(bool on);
    void SetAccelerationDist(float distance);
    void SetDecelerationDist(float distance);
    // "Automatic" or "Manual"; anything else is logged and ignored.
    bool SetAccelerationType(const std::string& type);
    void SetPathLoop(bool on) { m_Path.SetLoop(on); }
    void SetUseSmoothPath(bool on) { m_Path.SetSmooth(on); }
    void SetGetPositionFromSurface(bool on);
    // Walks a copy of the manager's custom path of that name (UnitCustomPath.cpp).
    void SetCustomPath(const std::string& name);
    // A blend from the unit's place on its path onto the manager's named path, taken as
    // the unit's path with the unit at its start; `value` is the blend length in and the
    // distance on the named path where the blend joins it out (UnitCustomPath.cpp).
    bool BuildIntermediatePath(const std::string& name, float& value);

    // --- collisions and avoidance (UnitCollisions.cpp) --------------------------------
    bool DetectCollisions();
    bool PushLowerPriority(CUnit* other);
    bool AcceptPushedPosition(D3DXVECTOR3 point);
    int GetSideOf(const CUnit& other);
    void StartResolve(float step);
    bool ResolveAround(const CUnit& other, int side, float step);
    bool CanAvoid(const CUnit& other) const;
    CUnit* FindUnitToAvoid() const;
    void SlowDown(float factor);
    void Stop();
    void RestoreSpeed();
    void Detour(const D3DXVECTOR3& offset);
    void UpdateBoundingBox();
    bool TestFrustum() const;
    bool TestFrustum(const FrustumPlaneSet& planes) const;
    bool LyingInFrustum() const;
    void SetUsageFrustumCulling(bool on);

    // --- plain accessors ----------------------------------------------------------------
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    Object* GetDummyObject() const { return m_pDummyObject; }
    GeomObject* GetMeshObject() const { return m_pMeshObject; }
    Scene* GetScene() const { return m_pScene; }
    void SetScene(Scene* scene) { m_pScene = scene; }
    UnitManager* GetManager() const { return m_pManager; }
    void SetManager(UnitManager* manager) { m_pManager = manager; }
    SurfaceNet* GetSurfaceNet() const { return m_pSurfaceNet; }
    AnimationController& GetAnimationController() { return *m_pAnimationController; }
    CPath& GetPath() { return m_Path; }
    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    UnitState GetState() const { return m_State; }
    void SetState(UnitState state) { m_State = state; }
    int GetAvoidSide() const { return m_AvoidSide; }
    void SetAvoidSide(int side) { m_AvoidSide = side; }
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float radius) { m_fRadius = radius; }
    float GetCollisionRadius() const { return m_fRadius * m_fCollisionRadiusFactor; }
    float GetCollisionRadiusFactor() const { return m_fCollisionRadiusFactor; }
    void SetCollisionRadiusFactor(float factor) { m_fCollisionRadiusFactor = factor; }
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    float GetDestSpeed() const { return m_fDestSpeed; }
    void SetDestSpeed(float speed) { m_fDestSpeed = speed; }
    float GetMaxSpeed() const { return m_fMaxSpeed; }
    void SetMaxSpeed(float speed) { m_fMaxSpeed = speed; }
    float GetMinSpeed() const { return m_fMinSpeed; }
    void SetMinSpeed(float speed) { m_fMinSpeed = speed; }
    bool GetUseAcceleration() const { return m_bUseAcceleration; }
    AccelerationType GetAccelerationType() const { return m_AccelerationType; }
    float GetAccelerationDist() const { return m_fAccelerationDist; }
    float GetDecelerationDist() const { return m_fDecelerationDist; }
    bool GetUseRotAcceleration() const { return m_bUseRotAcceleration; }
    void SetUseRotAcceleration(bool on) { m_bUseRotAcceleration = on; }
    float GetMaxRotSpeed() const { return m_fMaxRotSpeed; }
    void SetMaxRotSpeed(float speed) { m_fMaxRotSpeed = speed; }
    float GetMinRotSpeed() const { return m_fMinRotSpeed; }
    void SetMinRotSpeed(float speed) { m_fMinRotSpeed = speed; }
    float GetRotAccelerationDist() const { return m_fRotAccelerationDist; }
    void SetRotAccelerationDist(float angle) { m_fRotAccelerationDist = angle; }
    float GetRotDecelerationDist() const { return m_fRotDecelerationDist; }
    void SetRotDecelerationDist(float angle) { m_fRotDecelerationDist = angle; }
    float GetRotationSpeed() const { return m_fRotationSpeed; }
    void SetRotationSpeed(float speed) { m_fRotationSpeed = speed; }
    bool GetUseSmoothRotation() const { return m_bUseSmoothRotation; }
    void SetUseSmoothRotation(bool on) { m_bUseSmoothRotation = on; }
    float GetAngle() const { return m_fAngle; }
    void SetAngle(float angle) { m_fAngle = angle; }
    float GetZPosChangeSpeed() const { return m_fZPosChangeSpeed; }
    void SetZPosChangeSpeed(float speed) { m_fZPosChangeSpeed = speed; }
    bool GetAllowAvoidingCollisions() const { return m_bAllowAvoidingCollisions; }
    void SetAllowAvoidingCollisions(bool on) { m_bAllowAvoidingCollisions = on; }
    bool GetAllowPriorityWhileResolving() const { return m_bAllowPriorityWhileResolving; }
    void SetAllowPriorityWhileResolving(bool on) { m_bAllowPriorityWhileResolving = on; }
    bool GetPushLowerPriorityFromPath() const { return m_bPushLowerPriorityFromPath; }
    void SetPushLowerPriorityFromPath(bool on) { m_bPushLowerPriorityFromPath = on; }
    bool GetPositionFromSurface() const { return m_bPositionFromSurface; }
    bool GetDebugOutput() const { return m_bDebugOutput; }
    void SetDebugOutput(bool on) { m_bDebugOutput = on; }
    bool GetUseFrustumCulling() const { return m_bUseFrustumCulling; }
    bool GetInFrustum() const { return m_bInFrustum; }
    float GetBoundingBoxScale() const { return m_fBoundingBoxScale; }
    // Also the box corners.
    void SetBoundingBoxScale(float scale);
    const std::array<D3DXVECTOR3, 8>& GetBoundingBoxCorners() const { return m_BoundingBoxCorners; }
    float GetScale() const { return m_fScale; }
    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    void SetDirection(const D3DXVECTOR3& direction) { m_Direction = direction; }
    const D3DXVECTOR3& GetDestination() const { return m_Destination; }
    float GetPathPosition() const { return m_fPathPosition; }
    float GetPathLength() { return m_Path.GetLength(); }
    bool OnPosition() const { return m_bArrived; }
    float GetPauseUntil() const { return m_fPauseUntil; }
    void SetPauseUntil(float time) { m_fPauseUntil = time; }
    float GetResolveTimeLeft() const { return m_fResolveTimeLeft; }
    void SetResolveTimeLeft(float seconds) { m_fResolveTimeLeft = seconds; }
    float GetAvoidUntil() const { return m_fAvoidUntil; }
    void SetAvoidUntil(float time) { m_fAvoidUntil = time; }
    float GetFov() const { return m_fFov; }
    void SetFov(float fov) { m_fFov = fov; }
    int GetLuaRef() const { return m_LuaRef; }
    void SetLuaRef(int reference) { m_LuaRef = reference; }
    bool IsSpeedHeld() const { return m_bSpeedHeld; }
    bool IsDetourActive() const { return m_bDetourActive; }
    float GetUndisturbedSpeed() const { return m_bSpeedHeld ? m_fSavedSpeed : m_fSpeed; }
    bool GetCollisionDetected() const { return m_bCollisionDetected; }
    const std::vector<CUnit*>& GetCollidingUnits() const { return m_CollidingUnits; }
    // The unit this one steps around, while it resolves.
    CUnit* GetResolvingUnit() const;
    bool GetNearUnitSeen() const { return m_bNearUnitSeen; }
    const std::vector<CUnit*>& GetNearUnits() const { return m_NearUnits; }
    bool GetInCollision() const { return m_bInCollision; }
    void SetInCollision(bool on) { m_bInCollision = on; }
    bool GetRestoreAnimation() const { return m_bRestoreAnimation; }
    const std::vector<UnitCoroutine>& GetCoroutines() const { return m_Coroutines; }
    const std::vector<std::string>& GetDebugStrings() const { return m_DebugStrings; }
    // Shown in the overlay of the next drawing only.
    void AddDebugString(const std::string& text) { m_DebugStrings.push_back(text); }

    // --- the debug overlay, while debug output is on (UnitDebugDraw.cpp) -----------------
    // Into the process-wide overlay.
    void DrawDebugInfo();
    void DrawDebugInfo(CDebugInfo& overlay);
    void DrawBoundingBox(CDebugInfo& overlay) const;
    CLocalTimer& GetTimer() { return m_Timer; }

    // --- animation (UnitAnimation.cpp, UnitAnimationSpeed.cpp, UnitAnimationSet.cpp) ----
    // An animation whose playback speed follows the unit's walking speed.
    struct SpeedDependentAnimation {
        AnimationController::Entry* animation = nullptr;
        float referenceSpeed = 0.0f;
    };

    // The dummy's key animation, the mesh's frames, or the bones (the key animation of the
    // root object) of a skinned geometry object of the unit's scene.
    void AddMatrixAnimation(const std::string& name, int32_t startFrame, int32_t endFrame);
    void AddMeshAnimation(const std::string& name, int32_t startFrame, int32_t endFrame);
    void AddSkeletalAnimation(const std::string& name, const std::string& rootObjectName,
                              const std::string& geometryObjectName, int32_t startFrame, int32_t endFrame);
    // Both remember what they started, so that it plays again after a collision.
    bool StartUnblockedAnimation(const std::string& name, int32_t cycles, bool startChildAnimation,
                                 bool resetOnEnd);
    bool StartUnblockedAnimationBlending(const std::string& name, int32_t cycles, float blendTime,
                                         bool startChildAnimation, bool resetOnEnd);
    void StopAnimation(const std::string& name);
    void SetAnimationSpeed(const std::string& name, float speed);
    // 0 for an unknown name.
    float GetAnimationSpeed(const std::string& name) const;
    float GetAnimationLength(const std::string& name);
    bool IsAnimationStarted(const std::string& name);
    // Whether anything the controller knows plays.
    bool IsAnyAnimationStarted() const;
    const AnimationStartRecord& GetCurrentAnimation() const { return m_CurrentAnimation; }

    // The animation played while the unit is blocked by another.
    void SetCollisionExternalAnimation(const std::string& name, int32_t cycles, float blendTime,
                                       bool startChildAnimation, bool resetOnEnd);
    void EnableCollisionExternalAnimation(bool on) { m_bCollisionAnimationEnabled = on; }
    bool GetCollisionAnimationEnabled() const { return m_bCollisionAnimationEnabled; }
    const AnimationStartRecord& GetCollisionAnimation() const { return m_CollisionAnimation; }
    void UpdateCollisionAnimation();

    // A reference speed at or below 0, or an unknown name, is logged and adds nothing.
    bool AddSpeedDependentAnimation(float referenceSpeed, const std::string& name);
    const std::vector<SpeedDependentAnimation>& GetSpeedDependentAnimations() const
    {
        return m_SpeedDependentAnimations;
    }
    void UpdateSpeedDependentAnimations();

    // While the set is used its animations play one after another and set the speed.
    void SetUseAnimationSet(bool on);
    bool GetUseAnimationSet() const { return m_bUseAnimationSet; }
    // Only a name the controller knows joins the set.
    bool AddAnimationToSet(const std::string& name);
    void ClearAnimationSet();
    void SetAnimationSetLoop(bool on);
    bool GetAnimationSetLoop() const { return m_bAnimationSetLoop; }
    void AddSetAnimationParameters(const std::string& name, float startSpeed, float endSpeed);
    // The name that plays next; empty when the set is used up.
    const std::string& AdvanceAnimationSet();
    void UpdateAnimationSet();
    size_t GetNumAnimationsInSet() const { return m_AnimationSet.size(); }
    // How many entries from the cursor on, one after another, carry the name.
    size_t GetNumAnimationsInSetName(const std::string& name) const;
    // Empty at the end of the set.
    const std::string& GetCurrentSetAnimation() const;
    const AnimationStartRecord& GetSetAnimation() const { return m_SetAnimation; }
    bool IsSetAnimationRunning() const { return m_bSetAnimationRunning; }
    // The set's column of the overlay (UnitDebugDraw.cpp); the columns are handed out per
    // process, so tests start them again.
    void DrawAnimationSetDebugInfo(CDebugInfo& overlay, float progress);
    static void ResetAnimationSetColumnsForTests();

    // --- the script class "Unit" (UnitScript*.cpp) ---------------------------------------
    // A unit's script object is a userdata of this class, kept as the global of the unit's
    // name. Methods read their arguments from the top of the stack, last first; a bad one
    // is a log line and the method's failure results, never a script error. A unit a
    // script makes by calling "Unit" has no manager and no objects: its methods only log.
    static const char className[];
    static const LuaBinding<CUnit>::MethodEntry methods[];

    // The rows of a setting with one argument and of a query without any (UnitScriptClass.cpp).
    struct ScriptNumberSetting;
    struct ScriptBooleanSetting;
    struct ScriptStringSetting;
    struct ScriptQuery;
    template <const ScriptNumberSetting* setting> int ScriptSetNumber(lua_State* state);
    template <const ScriptBooleanSetting* setting> int ScriptSetBoolean(lua_State* state);
    template <const ScriptStringSetting* setting> int ScriptSetString(lua_State* state);
    template <const ScriptQuery* query> int ScriptQueryValue(lua_State* state);
    // False, after the log line, for a unit that no manager made.
    bool IsScriptManaged(const char* method) const;

    // Placement and orientation (UnitScriptPlacement.cpp).
    int ScriptSetPosition(lua_State* state);
    int ScriptForceSetPosition(lua_State* state);
    int ScriptSetRandomPosition(lua_State* state);
    int ScriptGetPosition(lua_State* state);
    int ScriptGetDirection(lua_State* state);
    int ScriptTurnToObject(lua_State* state);
    int ScriptTurnToUnit(lua_State* state);
    int ScriptTurnToPosition(lua_State* state);
    int ScriptTurnToPositionAtOnce(lua_State* state);
    int ScriptTurnToPathDirection(lua_State* state);
    int ScriptGetDistanceToUnit(lua_State* state);
    int ScriptGetDistanceToObject(lua_State* state);
    int ScriptLink(lua_State* state);
    int ScriptUnlink(lua_State* state);
    int ScriptIsValidSurfacePosition(lua_State* state);
    int ScriptGetRandomSurfacePosition(lua_State* state);
    int ScriptGetRandomSurfacePositionEx(lua_State* state);
    int ScriptIsInFOV(lua_State* state);
    int ScriptGetRandomSurfacePositionCollection(lua_State* state);
    int ScriptSetUserAngles(lua_State* state);
    int ScriptSetPositionFromObject(lua_State* state);

    // Movement along paths (UnitScriptMovement.cpp).
    int ScriptBuildPath(lua_State* state);
    int ScriptFollowPath(lua_State* state);
    int ScriptFollowRoundPath(lua_State* state);
    int ScriptFollowRoundPathPos(lua_State* state);
    int ScriptMoveTo(lua_State* state);
    int ScriptMove(lua_State* state);
    int ScriptSetPositionOnPath(lua_State* state);
    int ScriptBuildIntermediatePath(lua_State* state);

    // Animations (UnitScriptAnimation.cpp).
    int ScriptAddSkeletalAnimation(lua_State* state);
    int ScriptAddMeshAnimation(lua_State* state);
    int ScriptAddMatrixAnimation(lua_State* state);
    int ScriptStartUnblockedAnimation(lua_State* state);
    int ScriptStartUnblockedAnimationBlending(lua_State* state);
    int ScriptGetAnimationLength(lua_State* state);
    int ScriptStopAnimation(lua_State* state);
    int ScriptIsAnimationStarted(lua_State* state);
    int ScriptSetAnimationSpeed(lua_State* state);
    int ScriptAddSpeedDependentAnimation(lua_State* state);
    int ScriptSetCollisionExternalAnimation(lua_State* state);
    int ScriptClearAnimationSet(lua_State* state);
    int ScriptAddSetAnimationParameters(lua_State* state);
    int ScriptGetAnimationSpeed(lua_State* state);
    int ScriptGetNumAnimationsInSetName(lua_State* state);

    // Other units and the script's own values (UnitScriptValues.cpp).
    int ScriptGetNearestUnit(lua_State* state);
    int ScriptSetVariable(lua_State* state);
    int ScriptGetVariable(lua_State* state);

private:
    // A set step that started the animation at the cursor.
    void StartSetAnimation(const std::string& name, float startOffset);
    float GetSetEntrySpeed(const std::string& name) const;

    AnimationStartRecord m_CurrentAnimation;
    bool m_bCollisionAnimationEnabled = false;
    AnimationStartRecord m_CollisionAnimation;
    std::vector<SpeedDependentAnimation> m_SpeedDependentAnimations;
    std::vector<std::string> m_AnimationSet;
    size_t m_AnimationSetCursor = 0;
    std::map<std::string, std::pair<float, float>, std::less<>> m_SetAnimationParameters;
    AnimationStartRecord m_SetAnimation;
    bool m_bUseAnimationSet = false;
    bool m_bSetAnimationRunning = false;
    bool m_bAnimationSetLoop = false;
    // The overlay's x of the set column; handed out on the first drawing.
    int m_AnimationSetColumn = -1;

private:
    // What a step restores when it must not stand.
    struct StepStart {
        float pathPosition;
        D3DXVECTOR3 position;
        D3DXVECTOR3 direction;
    };
    StepStart SaveStep() const { return {m_fPathPosition, m_Position, m_Direction}; }
    void RestoreStep(const StepStart& start);
    float Now() { return static_cast<float>(m_Timer.GetTime()); }
    float FrameTime() { return static_cast<float>(m_Timer.GetFrameTime()); }

    // UnitCoroutines.cpp
    bool MakeCoroutine(lua_State* state, const std::string& functionName, const std::string& globalName,
                       const char* errorFormat);
    void PushScriptObject(lua_State* state);
    void ApplyFrustumCulling();
    void RefreshUnskinnedHierarchy();

    // UnitPlacement.cpp
    void WriteMatrix();
    void TakeSurfaceHeight(D3DXVECTOR3& point) const;
    float TurnShortWay(float target, float step);
    bool IsOccupied(const D3DXVECTOR3& point);
    bool FinishTurn();

    // UnitMovement.cpp
    // The path a step rebuilds: over the net, straight, or round a centre.
    enum class PathKind { Net, Line, Round };
    bool RebuildPath(PathKind kind);
    // A failed net path in FollowPath: debug marks, no destination.
    void ReportPathFailure(const D3DXVECTOR3& requested);
    // Advances on the path; false at its end.
    bool Advance();
    bool StepPaused();
    void StepMoving(const D3DXVECTOR3& end, bool react, bool checkAvoidance);
    void StepResolve(PathKind kind, bool react);
    // The step of MoveTo (a line to `target`) and of FollowRoundPath (round the centre
    // `target` to `end`): a new target builds the path afresh, else the unit moves on along
    // it or on its arc round a blocking unit.
    void StepTowardTarget(PathKind kind, const D3DXVECTOR3& target, const D3DXVECTOR3& end);
    void ClearRoundPath();

    // UnitCollisions.cpp
    void ReactToCollisions(const StepStart& start);
    void CheckAvoidance();
    void StepAvoid(bool react);
    void KeepCollisionRadius();
    void NoteNearUnit(CUnit* unit);

    std::string m_Name;
    Object* m_pDummyObject = nullptr;
    GeomObject* m_pMeshObject = nullptr;
    Scene* m_pScene = nullptr;
    std::unique_ptr<AnimationController> m_pAnimationController;
    UnitManager* m_pManager = nullptr;
    SurfaceNet* m_pSurfaceNet = nullptr;
    float m_fRadius = 0.0f;
    CPath m_Path;
    float m_fSpeed = kInitialSpeed;
    float m_fPathPosition = 0.0f;
    int m_Id = 0;
    float m_fResolveTimeLeft = 0.0f;
    D3DXVECTOR3 m_Position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_Destination = UnitMath::NoPoint();
    D3DXVECTOR3 m_Direction{1.0f, 0.0f, 0.0f};
    CLocalTimer m_Timer;
    std::vector<UnitCoroutine> m_Coroutines;
    float m_fPauseUntil = 0.0f;
    bool m_bArrived = true;
    bool m_bUseSmoothRotation = true;
    float m_fAngle = FLT_MAX;
    float m_fRotationSpeed = UnitMath::kHalfPi;
    float m_fZPosChangeSpeed = 0.0f;
    UnitState m_State = UnitState::Moving;
    int m_AvoidSide = kAvoidRight;
    std::vector<CUnit*> m_CollidingUnits;
    bool m_bPositionFromSurface = true;
    bool m_bAllowPriorityWhileResolving = false;
    D3DXVECTOR3 m_RoundPathCentre = UnitMath::NoPoint();
    D3DXVECTOR3 m_RoundPathEnd = UnitMath::NoPoint();
    bool m_bDebugOutput = false;
    bool m_bAllowAvoidingCollisions = false;
    float m_fAvoidUntil = 0.0f;
    bool m_bUseAcceleration = false;
    AccelerationType m_AccelerationType = AccelerationType::Automatic;
    float m_fDestSpeed = kInitialSpeed;
    float m_fMaxSpeed = kInitialSpeed;
    float m_fMinSpeed = 1.0f;
    float m_fAccelerationDist = 10.0f;
    float m_fDecelerationDist = 10.0f;
    bool m_bUseRotAcceleration = false;
    float m_fMaxRotSpeed = UnitMath::kHalfPi;
    float m_fMinRotSpeed = UnitMath::kPi / 20.0f;
    float m_fRotAccelerationDist = UnitMath::kPi / 4.0f;
    float m_fRotDecelerationDist = UnitMath::kPi / 4.0f;
    D3DXVECTOR3 m_TurnStartDirection = UnitMath::NoPoint();
    bool m_bCollisionDetected = false;
    bool m_bPushLowerPriorityFromPath = false;
    bool m_bUseFrustumCulling = false;
    bool m_bInFrustum = true;
    float m_fBoundingBoxScale = 1.0f;
    std::array<D3DXVECTOR3, 8> m_BoundingBoxCorners{};
    float m_fFov = UnitMath::kHalfPi;
    std::map<std::string, std::string> m_Variables;
    bool m_bInCollision = false;
    bool m_bRestoreAnimation = false;
    float m_fScale = 1.0f;
    std::vector<std::string> m_DebugStrings;
    D3DXVECTOR3 m_UserAngles{0.0f, 0.0f, 0.0f};
    int m_LuaRef = -1;
    float m_fCollisionRadiusFactor = 1.0f;
    bool m_bNearUnitSeen = false;
    float m_fShrinkTimer = 0.0f;
    float m_fRecoverUntil = 0.0f;
    // Without repeats; a vector keeps its room from frame to frame.
    std::vector<CUnit*> m_NearUnits;
    float m_fSavedSpeed = 0.0f;
    bool m_bSpeedHeld = false;
    bool m_bDetourActive = false;

    static constexpr float kInitialSpeed = 10.0f;
};
