// A script's handle on a geometry object (the class "lua_GeomObject"): the methods of
// lua_Object it shares, plus visibility, mesh-frame and skeletal animations and the
// meshes' materials.
#pragma once

#include "Units/lua_Object.h"

class GeomObject;

class lua_GeomObject : public lua_Object {
public:
    static const char className[];
    static const LuaBinding<lua_GeomObject>::MethodEntry methods[];

    lua_GeomObject();
    ~lua_GeomObject() override;

    GeomObject* GetGeomObject() const;

    // --- script methods of its own, in table order ----------------------------------------
    int Clone(lua_State* state);
    int IsVisible(lua_State* state);
    int SetVisible(lua_State* state);
    int AddMeshAnimation(lua_State* state);
    int AddSkeletalAnimation(lua_State* state);
    int SetMaterial(lua_State* state);
    int GetMaterialName(lua_State* state);

private:
    void LogGeomObjectName() const;
    // "... mesh number must be in range [0, count - 1]" for the method, then the name line.
    void LogMeshRange(const char* method) const;
};
