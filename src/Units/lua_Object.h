// A script's handle on one scene object (the class "lua_Object"): moves, turns, links,
// clones and animates the object. Handles come from a scene view (lua_Scene), which
// sets the object and the scene, owns the handle and stores it as the global of the
// object's name. A handle a script makes by calling the class has no object: every
// method then logs "<class>::<method> wrong argument passed" and answers its failure
// result.
//
// Arguments are read from the top of the stack, last first; a bad argument is a log
// line and no effect. Only a receiver or an argument of the wrong class is a Lua error.
#pragma once

#include "Platform/D3DX9Math.h"
#include "Units/AnimationController.h"
#include "Units/LuaBinding.h"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Object;
class Scene;

class lua_Object {
public:
    enum : int32_t { kKindObject = 1, kKindGeomObject = 2 };

    static const char className[];
    static const LuaBinding<lua_Object>::MethodEntry methods[];

    lua_Object();
    virtual ~lua_Object();
    lua_Object(const lua_Object&) = delete;
    lua_Object& operator=(const lua_Object&) = delete;

    // The object's name and the cube of edge `boundingBoxSize` around it, into the debug
    // overlay, while debug output is on.
    virtual void DrawDebugInfo();

    // --- for the creator ----------------------------------------------------------------
    void SetObject(Object* object) { m_pObject = object; }
    Object* GetObject() const { return m_pObject; }
    void SetScene(Scene* scene) { m_pScene = scene; }
    Scene* GetScene() const { return m_pScene; }
    void SetOutputDebugInfo(bool on) { m_bDebugOutput = on; }
    int32_t GetKind() const { return m_Kind; }
    const char* GetClassName() const;
    AnimationController& GetAnimationController() { return *m_pAnimationController; }

    // --- script methods, in table order -------------------------------------------------
    int GetPosition(lua_State* state);
    int SetPosition(lua_State* state);
    int AddAnimation(lua_State* state);
    int StartAnimation(lua_State* state);
    int StopAnimation(lua_State* state);
    int Link(lua_State* state);
    int Unlink(lua_State* state);
    int Clone(lua_State* state);
    int GetName(lua_State* state);
    int IsAnimationStarted(lua_State* state);
    int OutputDebugInfo(lua_State* state);
    int SetBoundingBoxSize(lua_State* state);
    int SetStartAnimationFromParent(lua_State* state);
    int GetDistanceToUnit(lua_State* state);
    int GetDistanceToCamera(lua_State* state);
    int SetAnimationSpeed(lua_State* state);
    int PrintHierarchyToLog(lua_State* state);
    int SetMatrixFromObject(lua_State* state);
    int SetMatrixFromObjectAbs(lua_State* state);
    int RotateX(lua_State* state);
    int RotateY(lua_State* state);
    int RotateZ(lua_State* state);
    int RotateParentZ(lua_State* state);
    int SetScale(lua_State* state);
    int GetEulerAngles(lua_State* state);
    int GetParentName(lua_State* state);

protected:
    explicit lua_Object(int32_t kind);

    // False, after the "wrong argument passed" line, for a handle without an object.
    bool HasSceneObject(const char* method) const;
    // "\tObject name: ..." after a bad argument.
    void LogObjectName() const;
    const std::string& GetObjectName() const;

    bool m_bDebugOutput = false;
    float m_fBoundingBoxSize = 50.0f;
    Object* m_pObject = nullptr;
    Scene* m_pScene = nullptr;
    std::unique_ptr<AnimationController> m_pAnimationController;
    int32_t m_Kind = kKindObject;

private:
    // The turn methods: local = turn x local (own axis) or local x turn (parent's axis),
    // by the number on top of the stack in degrees.
    enum class ETurnSide { Own, Parent };
    int Turn(lua_State* state, const char* method, const char* badArgument,
             D3DXMATRIX* (*rotation)(D3DXMATRIX*, float), ETurnSide side);
    // The lua_Object argument on top of the stack for the linking methods; null after
    // the method's log line when it cannot be used.
    lua_Object* PopLinkedHandle(lua_State* state, const char* method);
    void Reparent(Object* child, Object* newParent);
    // The handle on top for SetMatrixFromObject(Abs): its object's local or world
    // matrix becomes this object's local matrix.
    int CopyMatrixFrom(lua_State* state, const char* method, bool world);
};
