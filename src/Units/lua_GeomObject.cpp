/*
 * Lets Lua scripts work on a GeomObject: show, hide and clone it, set and read mesh materials, and
 * add mesh and skeletal animations. Calls arrive through the methods table, which sends the shared
 * operations to lua_Object. The methods here ask HasSceneObject before touching the object, then
 * pop their arguments from last to first. Animations go to m_pAnimationController, while materials
 * and clone parents are looked up in m_pScene, which is tested for null first. An argument of the
 * wrong type is logged and ends the call without a result.
 */
#include "Units/lua_GeomObject.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Units/LuaStack.h"

#include <cstdint>

const char lua_GeomObject::className[] = "lua_GeomObject";

// The order is the script interface; rows of lua_Object run its operations.
const LuaBinding<lua_GeomObject>::MethodEntry lua_GeomObject::methods[] = {
    {"GetPosition", &lua_Object::GetPosition},
    {"SetPosition", &lua_Object::SetPosition},
    {"AddAnimation", &lua_Object::AddAnimation},
    {"StartAnimation", &lua_Object::StartAnimation},
    {"StopAnimation", &lua_Object::StopAnimation},
    {"Link", &lua_Object::Link},
    {"Unlink", &lua_Object::Unlink},
    {"Clone", &lua_GeomObject::Clone},
    {"IsVisible", &lua_GeomObject::IsVisible},
    {"SetVisible", &lua_GeomObject::SetVisible},
    {"AddMeshAnimation", &lua_GeomObject::AddMeshAnimation},
    {"AddSkeletalAnimation", &lua_GeomObject::AddSkeletalAnimation},
    {"GetName", &lua_Object::GetName},
    {"IsAnimationStarted", &lua_Object::IsAnimationStarted},
    {"StartUnblockedAnimation", &lua_Object::StartAnimation},
    {"SetStartAnimationFromParent", &lua_Object::SetStartAnimationFromParent},
    {"SetMaterial", &lua_GeomObject::SetMaterial},
    {"GetMaterialName", &lua_GeomObject::GetMaterialName},
    {"GetDistanceToUnit", &lua_Object::GetDistanceToUnit},
    {"GetEulerAngles", &lua_Object::GetEulerAngles},
    {"GetParentName", &lua_Object::GetParentName},
    {nullptr, nullptr},
};

namespace {

// A frame number or mesh index: a number truncated toward zero, held to the 32-bit range.
bool PopWholeNumber(lua_State* state, int32_t& out)
{
    // The height is tested first because index -1 names nothing on an empty stack. lua_isnumber
    // also accepts a string that converts, so "12" passes as 12. On failure the value stays on the
    // stack and out is untouched.
    if (lua_gettop(state) == 0 || !lua_isnumber(state, -1))
        return false;
    // Saturates instead of overflowing: 3.9 becomes 3, -3.9 becomes -3, and 1e12 becomes
    // 2147483647.
    out = SaturatingCast<int32_t>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return true;
}

} // namespace

lua_GeomObject::lua_GeomObject() : lua_Object(kKindGeomObject) {}

// Only logs, and only with debug output on; the scene object is not deleted by this body.
lua_GeomObject::~lua_GeomObject()
{
    if (m_bDebugOutput)
        LogPrintf("\tLuaGeomObject \"%s\" deleted.\n", GetObjectName().c_str());
}

GeomObject* lua_GeomObject::GetGeomObject() const
{
    // The cast is unchecked, so it holds only while m_pObject really points to a GeomObject. A
    // null pointer stays null, which is why callers ask HasSceneObject first.
    return static_cast<GeomObject*>(m_pObject);
}

void lua_GeomObject::LogGeomObjectName() const
{
    LogPrintf("\tlua_GeomObject name: \"%s\"\n", GetObjectName().c_str());
}

void lua_GeomObject::LogMeshRange(const char* method) const
{
    // Needs an attached object, since the mesh count is read from it. The upper bound is the last
    // valid index: 4 meshes print as [0, 3], and none as [0, -1].
    LogPrintf("Error at function lua_GeomObject::%s, mesh number must be in range [%d, %d].\n", method, 0,
              GetGeomObject()->GetMeshCount() - 1);
    LogGeomObjectName();
}

int lua_GeomObject::Clone(lua_State* state)
{
    if (!HasSceneObject("Clone"))
        return 0;
    std::string parentName;
    std::string suffix;
    // The script passes the suffix and then the parent's name, so the parent's name is on top and
    // is popped first. A null scene is reported with the same line as a bad argument.
    if (!PopString(state, -1, parentName) || !PopString(state, -1, suffix) || m_pScene == nullptr) {
        LogPrintf("Object Error: bad parameters at function lua_GeomObject::Clone\n");
        LogObjectName();
        return 0;
    }
    Object* parent = m_pScene->GetObject(parentName, Object::kTypeObject);
    GetGeomObject()->Clone(suffix, m_pScene, parent, true, true, true, true);
    return 0;
}

int lua_GeomObject::IsVisible(lua_State* state)
{
    // The && keeps a missing object from being dereferenced, and the script gets a boolean in
    // either case.
    lua_pushboolean(state, HasSceneObject("IsVisible") && GetGeomObject()->IsVisible());
    return 1;
}

int lua_GeomObject::SetVisible(lua_State* state)
{
    if (!HasSceneObject("SetVisible"))
        return 0;
    bool visible = false;
    if (!PopBoolean(state, visible)) {
        LogPrintf("Object Error: bad parameters at function lua_GeomObject::SetVisible\n");
        LogObjectName();
        return 0;
    }
    GetGeomObject()->SetVisible(visible, true);
    return 0;
}

int lua_GeomObject::AddMeshAnimation(lua_State* state)
{
    // Taken before any pop: name, start frame and end frame go and nothing comes back, so 3 - 3 =
    // 0.
    const int expected = lua_gettop(state) - 3;
    if (!HasSceneObject("AddMeshAnimation"))
        return 0;
    int32_t endFrame = 0;
    int32_t startFrame = 0;
    std::string name;
    // The script's order is name, start, end, so the end frame is on top. Reordering these reads
    // would swap the two frames without any error, as both are numbers.
    if (!PopWholeNumber(state, endFrame) || !PopWholeNumber(state, startFrame) ||
        !PopString(state, -1, name)) {
        LogPrintf("lua_GeomObject Error: bad parameters at function lua_GeomObject::AddMeshAnimation\n");
        LogGeomObjectName();
        return 0;
    }
    m_pAnimationController->AddMeshAnimation(name, GetGeomObject(), startFrame, endFrame);
    CheckStackSize(state, "lua_GeomObject::AddMeshAnimation", expected);
    return 0;
}

int lua_GeomObject::AddSkeletalAnimation(lua_State* state)
{
    const int expected = lua_gettop(state) - 4;
    if (!HasSceneObject("AddSkeletalAnimation"))
        return 0;
    int32_t endFrame = 0;
    int32_t startFrame = 0;
    std::string rootObjectName;
    std::string name;
    // The script's order is name, root object, start, end. Both names are strings, so only the
    // order of these pops tells them apart.
    if (!PopWholeNumber(state, endFrame) || !PopWholeNumber(state, startFrame) ||
        !PopString(state, -1, rootObjectName) || !PopString(state, -1, name) || m_pScene == nullptr) {
        LogPrintf("lua_GeomObject Error: bad parameters at function lua_GeomObject::AddSkeletalAnimation\n");
        LogGeomObjectName();
        return 0;
    }
    // This animation is given the scene and the object's name, where AddMeshAnimation hands over
    // the object itself.
    m_pAnimationController->AddSkeletalAnimation(name, startFrame, endFrame, m_pScene, rootObjectName,
                                                 GetObjectName());
    CheckStackSize(state, "lua_GeomObject::AddSkeletalAnimation", expected);
    return 0;
}

int lua_GeomObject::SetMaterial(lua_State* state)
{
    const int expected = lua_gettop(state) - 2;
    if (!HasSceneObject("SetMaterial"))
        return 0;
    int32_t meshIndex = 0;
    std::string materialName;
    // The two arguments are read in separate tests so that the log can say which one failed.
    if (!PopWholeNumber(state, meshIndex)) {
        LogPrintf("lua_GeomObject Error: bad parameter 2 at function lua_GeomObject::SetMaterial expected "
                  "number.\n");
        LogGeomObjectName();
        return 0;
    }
    if (!PopString(state, -1, materialName)) {
        LogPrintf("lua_GeomObject Error: bad parameter 1 at function lua_GeomObject::SetMaterial expected "
                  "string.\n");
        LogGeomObjectName();
        return 0;
    }
    // The local shared_ptr keeps the material alive until this method returns, while the mesh
    // below is handed only the raw pointer. A null scene ends up in the same branch as an unknown
    // name.
    const std::shared_ptr<Material> material =
        m_pScene != nullptr ? m_pScene->GetMaterial(materialName) : nullptr;
    if (material == nullptr) {
        LogPrintf("Error at function lua_GeomObject::SetMaterial, no material with name %s.\n",
                  materialName.c_str());
        LogGeomObjectName();
        return 0;
    }
    // Must come before GetMesh: with 4 meshes, 0 to 3 pass, while -1 and 4 are logged and change
    // nothing.
    if (meshIndex < 0 || meshIndex >= GetGeomObject()->GetMeshCount()) {
        LogMeshRange("SetMaterial");
        return 0;
    }
    GetGeomObject()->GetMesh(meshIndex)->SetMaterial(material.get());
    CheckStackSize(state, "lua_GeomObject::SetMaterial", expected);
    return 0;
}

// Gives an empty string when there is no scene object, the index is out of range or the mesh has
// no material. Only an index that is not a number leaves the script without a result.
int lua_GeomObject::GetMaterialName(lua_State* state)
{
    const int expected = lua_gettop(state);
    if (!HasSceneObject("GetMaterialName")) {
        lua_pushstring(state, "");
        return 1;
    }
    int32_t meshIndex = 0;
    if (!PopWholeNumber(state, meshIndex)) {
        LogPrintf(
            "lua_GeomObject Error: bad parameter 1 at function lua_GeomObject::GetMaterialName expected "
            "number.\n");
        LogGeomObjectName();
        return 0;
    }
    const Material* material = nullptr;
    // A bad index does not return here; material stays null and the common push below still
    // answers, which keeps the stack at its expected height.
    if (meshIndex < 0 || meshIndex >= GetGeomObject()->GetMeshCount())
        LogMeshRange("GetMaterialName");
    else
        material = GetGeomObject()->GetMesh(meshIndex)->GetMaterial();
    // lua_pushstring makes its own copy, so the name's buffer need not outlive this call.
    lua_pushstring(state, material != nullptr ? material->GetName().c_str() : "");
    CheckStackSize(state, "lua_GeomObject::GetMaterialName", expected);
    return 1;
}
