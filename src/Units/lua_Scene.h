// A script's view of one scene (the class "lua_Scene"): handles on its objects by name,
// lists of object names matching a pattern, copies of a unit's hierarchy.
//
// Every handle the view makes is the view's: it adopts the handle from the script, so
// the collector never deletes it, stores it as the global of its object's name and
// deletes it (detached from its userdata) in DeleteLuaObjects and in its destructor.
// A handle whose global is replaced or cleared stays listed and is deleted once.
#pragma once

#include "Units/LuaBinding.h"

#include <lua.hpp>

#include <string>
#include <vector>

class Object;
class Scene;
class lua_Object;

class lua_Scene {
public:
    static const char className[];
    static const LuaBinding<lua_Scene>::MethodEntry methods[];

    // The state the view's handles live in.
    explicit lua_Scene(lua_State* state);
    ~lua_Scene();
    lua_Scene(const lua_Scene&) = delete;
    lua_Scene& operator=(const lua_Scene&) = delete;

    // --- for the proxy ------------------------------------------------------------------
    void SetScene(Scene* scene) { m_pScene = scene; }
    Scene* GetScene() const { return m_pScene; }
    // Lists the handle with the reference the view keeps it by (from LuaBinding::Adopt);
    // false, with nothing changed, when it is listed already.
    bool AddLuaObject(lua_Object* handle, int reference);
    bool HasLuaObject(const lua_Object* handle) const;
    bool HasLuaObjectNamed(const std::string& name) const;
    bool HasLuaObjectFor(const Object* object) const;
    size_t GetLuaObjectCount() const { return m_Handles.size(); }
    void DrawDebugInfo();
    // Deletes every listed handle and empties the list.
    void DeleteLuaObjects(lua_State* state);
    // Deletes one listed handle; its userdata loses the handle and its metatable.
    void DeleteLuaObject(lua_State* state, lua_Object* handle);

    // --- script methods, in table order -------------------------------------------------
    int GetObject(lua_State* state);
    int GetGeomObject(lua_State* state);
    int FillTableWithObjectNames(lua_State* state);
    int FillTableWithGeomObjectNames(lua_State* state);
    int CloneUnitObject(lua_State* state);
    int HasObject(lua_State* state);

private:
    struct Handle {
        lua_Object* handle;
        int reference;
    };

    // Makes a handle of class H on the object through the binding, lists it, stores it as
    // the global of the name and pushes it; pushes nil when the binding cannot make one.
    template <typename H> void MakeHandle(lua_State* state, Object* object, const std::string& name);
    void PushHandle(lua_State* state, const Handle& entry) const;
    // The fill methods: `texts` are the bad-parameter, parameter-count and check names.
    struct FillTexts {
        const char* badParameter;
        const char* parameterCount;
        const char* checkName;
    };
    int FillTableWithNames(lua_State* state, const FillTexts& texts, bool geometryOnly);
    int CountMatchingNames(lua_State* state, const std::string& pattern, bool geometryOnly) const;
    void CloneHierarchy(Object* root, const std::string& suffix, bool copyVertexData);

    lua_State* m_pState;
    Scene* m_pScene = nullptr;
    std::vector<Handle> m_Handles;
};
