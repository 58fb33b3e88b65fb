// The script class "UnitManager": argument handling around the manager's operations.
// Arguments are read from the top of the stack, last first; a bad one is a log line and
// the method's stated results, never a script error.
#include "Units/UnitManager.h"

#include "Units/LuaStack.h"
#include "Units/Unit.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/SurfaceNet.h"

#include <cstdio>

const char UnitManager::className[] = "UnitManager";

// The order is the script interface.
const LuaBinding<UnitManager>::MethodEntry UnitManager::methods[] = {
    {"AddUnit", &UnitManager::ScriptAddUnit},
    {"SetUsageFrustumCulling", &UnitManager::ScriptSetUsageFrustumCulling},
    {"SetBoundingBoxScale", &UnitManager::ScriptSetBoundingBoxScale},
    {"OutputDebugInfo", &UnitManager::ScriptOutputDebugInfo},
    {"Clone", &UnitManager::ScriptClone},
    {"GetUnit", &UnitManager::ScriptGetUnit},
    {"AddCustomPathPoint", &UnitManager::ScriptAddCustomPathPoint},
    {"BuildCustomPath", &UnitManager::ScriptBuildCustomPath},
    {"RebuildCustomPath", &UnitManager::ScriptRebuildCustomPath},
    {"SetPathLoop", &UnitManager::ScriptSetPathLoop},
    {"GetCustomPathLength", &UnitManager::ScriptGetCustomPathLength},
    {"AddNodesToCollectionByPosition", &UnitManager::ScriptAddNodesToCollectionByPosition},
    {"AddNodesToCollectionByBoundingBox", &UnitManager::ScriptAddNodesToCollectionByBoundingBox},
    {"ReversePathPoints", &UnitManager::ScriptReversePathPoints},
    {"SetCloneUnitMeshes", &UnitManager::ScriptSetCloneUnitMeshes},
    {"DeleteUnit", &UnitManager::ScriptDeleteUnit},
    {nullptr, nullptr},
};

namespace {

// Returns false in every case, so the Take helpers can put it after a failed pop and yield the
// failure as their own result.
bool Refuse(const char* error)
{
    LogPrintf("%s", error);
    return false;
}

// Reads the top entry. On success the or-operator stops before Refuse, so the message is logged
// only on failure. Callers chain these helpers the same way, which makes the first bad argument
// end the reading with a single log line.
bool TakeString(lua_State* state, std::string& out, const char* error)
{
    return PopString(state, -1, out) || Refuse(error);
}

bool TakeNumber(lua_State* state, float& out, const char* error)
{
    return PopNumber(state, out) || Refuse(error);
}

bool TakeBoolean(lua_State* state, bool& out, const char* error)
{
    return PopBoolean(state, out) || Refuse(error);
}

} // namespace

// Gives the script the new unit's Lua value, or nil when no unit was created. Bad arguments give
// no result at all, which a script can tell from nil only by counting the results.
int UnitManager::ScriptAddUnit(lua_State* state)
{
    std::string dummyName;
    std::string meshName;
    std::string unitName;
    std::string aiFunction;
    // The tests run left to right and stop at the first failure, so this order has to mirror the
    // script's argument order of dummy, mesh, unit and AI function.
    if (!PopString(state, -1, aiFunction) || !PopString(state, -1, unitName) ||
        !PopString(state, -1, meshName) || !PopString(state, -1, dummyName)) {
        LogPrintf("Units Error: bad parameters at function UnitManager::AddUnit\n");
        return 0;
    }
    // Uses the calling script's own state rather than going through the overload that starts a
    // script call from m_pState.
    const CUnit* unit = AddScriptUnit(state, dummyName, meshName, unitName, aiFunction);
    // The unit's reference is an index into the Lua registry, and the raw read pushes the value
    // stored there as this method's result.
    if (unit != nullptr)
        lua_rawgeti(state, LUA_REGISTRYINDEX, unit->GetLuaRef());
    else
        lua_pushnil(state);
    return 1;
}

int UnitManager::ScriptSetUsageFrustumCulling(lua_State* state)
{
    // Taken before anything is popped: one argument goes and no result comes. With two entries on
    // the stack at entry, one should be left for the check at the end.
    const int expected = lua_gettop(state) - 1;
    bool on = false;
    if (!TakeBoolean(
            state, on,
            "Error at function UnitManager::SetUsageFrustumCulling() bad parameter 1, boolean expected.\n"))
        return 0;
    SetUsageFrustumCulling(on);
    CheckStackSize(state, "UnitManager::SetUsageFrustumCulling", expected);
    return 0;
}

int UnitManager::ScriptSetBoundingBoxScale(lua_State* state)
{
    // One argument is consumed and nothing is pushed. A refused argument returns ahead of the size
    // check, since the stack need not have reached this height by then.
    const int expected = lua_gettop(state) - 1;
    float scale = 0.0f;
    if (!TakeNumber(
            state, scale,
            "Error at function UnitManager::SetBoundingBoxScale() bad parameter 1 number expected.\n"))
        return 0;
    SetBoundingBoxScale(scale);
    CheckStackSize(state, "UnitManager::SetBoundingBoxScale", expected);
    return 0;
}

int UnitManager::ScriptOutputDebugInfo(lua_State* state)
{
    // The same count as for the other setters with a single argument.
    const int expected = lua_gettop(state) - 1;
    bool on = false;
    if (!TakeBoolean(state, on,
                     "Error at function UnitManager::OutputDebugInfo() bad parameter 1 boolean expected.\n"))
        return 0;
    OutputDebugInfo(on);
    CheckStackSize(state, "UnitManager::OutputDebugInfo", expected);
    return 0;
}

int UnitManager::ScriptClone(lua_State* state)
{
    // Three arguments go and one result comes, a net change of minus two. Four entries at entry
    // should therefore leave two at the check, which runs after the push.
    const int expected = lua_gettop(state) - 2;
    std::string aiFunction;
    std::string postfix;
    std::string sourceName;
    if (!TakeString(state, aiFunction,
                    "Error at function UnitManager::Clone() bad parameter 3 string expected.\n") ||
        !TakeString(state, postfix,
                    "Error at function UnitManager::Clone() bad parameter 2 string expected.\n") ||
        !TakeString(state, sourceName,
                    "Error at function UnitManager::Clone() bad parameter 1 string expected.\n")) {
        // Bad arguments and a failed clone both give false, so a script always gets one boolean
        // from this method.
        lua_pushboolean(state, 0);
        return 1;
    }
    // The script learns only whether the clone was made. It can fetch the unit itself through
    // GetUnit, under the source name followed by the postfix.
    lua_pushboolean(state, CloneScriptUnit(state, sourceName, postfix, aiFunction) != nullptr);
    CheckStackSize(state, "UnitManager::Clone", expected);
    return 1;
}

int UnitManager::ScriptGetUnit(lua_State* state)
{
    // The popped name and the pushed result cancel out, so the height should be unchanged.
    const int expected = lua_gettop(state);
    std::string name;
    if (!TakeString(state, name,
                    "Error at function UnitManager::GetUnit bad parameter 1 expected string.\n")) {
        lua_pushnil(state);
        return 1;
    }
    // Whatever the global of the name holds now: a script may have given it another value.
    if (FindUnit(name) != nullptr) {
        // Reached only for names the manager knows, which keeps scripts from reading unrelated
        // globals through this method.
        lua_getglobal(state, name.c_str());
    } else {
        LogPrintf("Error at function UnitManager::GetUnit no unit with name %s.\n", name.c_str());
        // An unknown name still pushes one value, so the caller receives a result and the stack
        // count holds.
        lua_pushnil(state);
    }
    CheckStackSize(state, "UnitManager::GetUnit", expected);
    return 1;
}

int UnitManager::ScriptAddCustomPathPoint(lua_State* state)
{
    const int expected = lua_gettop(state) - 3;
    // The default constructor of D3DXVECTOR3 sets no components. They are used only once all three
    // pops have succeeded.
    D3DXVECTOR3 point;
    if (!TakeNumber(state, point.z,
                    "Error at function UnitManager::AddCustomPathPoint bad parameter 3 expected number.\n") ||
        !TakeNumber(state, point.y,
                    "Error at function UnitManager::AddCustomPathPoint bad parameter 2 expected number.\n") ||
        !TakeNumber(state, point.x,
                    "Error at function UnitManager::AddCustomPathPoint bad parameter 1 expected number.\n"))
        return 0;
    AddCustomPathPoint(point.x, point.y, point.z);
    CheckStackSize(state, "UnitManager::AddCustomPathPoint", expected);
    return 0;
}

// Common body of BuildCustomPath and RebuildCustomPath, which take the same arguments. The flag
// picks the manager method to call and the name that appears in log lines.
int UnitManager::BuildCustomPathFromScript(lua_State* state, bool rebuild)
{
    const int expected = lua_gettop(state) - 2;
    std::string type;
    std::string name;
    const char* function = rebuild ? "RebuildCustomPath" : "BuildCustomPath";
    // Has to hold the longest message with its terminator. The one for RebuildCustomPath comes to
    // 84 characters plus the null, and snprintf would cut a longer one instead of overrunning the
    // buffer.
    constexpr size_t kLineSize = 128;
    char typeError[kLineSize];
    char nameError[kLineSize];
    std::snprintf(typeError, sizeof typeError,
                  "Error at function UnitManager::%s bad parameter 2, string expected. \n", function);
    std::snprintf(nameError, sizeof nameError,
                  "Error at function UnitManager::%s bad parameter 1, string expected. \n", function);
    // Both messages are formatted beforehand because the helpers take finished text. The type is
    // the second argument and therefore comes off first.
    if (!TakeString(state, type, typeError) || !TakeString(state, name, nameError))
        return 0;
    if (rebuild)
        RebuildCustomPath(name, type);
    else
        BuildCustomPath(name, type);
    // The check follows the build, so it also covers whatever the build left on the stack.
    CheckStackSize(state, rebuild ? "UnitManager::RebuildCustomPath" : "UnitManager::BuildCustomPath",
                   expected);
    return 0;
}

int UnitManager::ScriptBuildCustomPath(lua_State* state)
{
    return BuildCustomPathFromScript(state, false);
}

int UnitManager::ScriptRebuildCustomPath(lua_State* state)
{
    return BuildCustomPathFromScript(state, true);
}

int UnitManager::ScriptSetPathLoop(lua_State* state)
{
    // The name and the flag are both consumed, with no result. A name without a path passes
    // unnoticed here, as SetPathLoop ignores it.
    const int expected = lua_gettop(state) - 2;
    bool loop = false;
    std::string name;
    if (!TakeBoolean(state, loop,
                     "Error at function UnitManager::SetPathLoop bad parameter 2, boolean expected. \n") ||
        !TakeString(state, name,
                    "Error at function UnitManager::SetPathLoop bad parameter 1, string expected. \n"))
        return 0;
    SetPathLoop(name, loop);
    CheckStackSize(state, "UnitManager::SetPathLoop", expected);
    return 0;
}

int UnitManager::ScriptGetCustomPathLength(lua_State* state)
{
    // Counts the argument alone, because here the check comes before the result is pushed. Moving
    // the check below the push would require this to be the unchanged height.
    const int expected = lua_gettop(state) - 1;
    std::string name;
    if (!TakeString(
            state, name,
            "Error at function UnitManager::GetCustomPathLength bad parameter 1, string expected. \n"))
        return 0;
    CheckStackSize(state, "UnitManager::GetCustomPathLength", expected);
    // An unknown name gives the script 0 and a log line from GetCustomPathLength, whereas a bad
    // argument gives no result.
    lua_pushnumber(state, GetCustomPathLength(name));
    return 1;
}

int UnitManager::ScriptAddNodesToCollectionByPosition(lua_State* state)
{
    // The collection name, three coordinates and the radius make five arguments, and nothing is
    // returned.
    const int expected = lua_gettop(state) - 5;
    float radius = 0.0f;
    D3DXVECTOR3 centre;
    std::string name;
    // Uses the plain Pop functions, so a bad argument ends the call without a message from this
    // method. The radius is last in the script's call and the coordinates come off as z, y, x.
    if (!PopNumber(state, radius) || !PopNumber(state, centre.z) || !PopNumber(state, centre.y) ||
        !PopNumber(state, centre.x) || !PopString(state, -1, name))
        return 0;
    // Without a net the arguments are still consumed and the call has no other effect.
    if (m_pSurfaceNet != nullptr)
        m_pSurfaceNet->GetNet().AddNodesToCollectionByPosition(radius, name, centre);
    CheckStackSize(state, "UnitManager::AddNodesToCollectionByPosition", expected);
    return 0;
}

int UnitManager::ScriptAddNodesToCollectionByBoundingBox(lua_State* state)
{
    const int expected = lua_gettop(state) - 2;
    std::string objectName;
    std::string collectionName;
    // The script passes the collection first and the object second.
    if (!PopString(state, -1, objectName) || !PopString(state, -1, collectionName))
        return 0;
    // A missing scene is treated like a missing object and gives the same log line. A missing net
    // is passed over silently, and only once the object has been found.
    const GeomObject* object = m_pScene != nullptr ? m_pScene->GetGeomObject(objectName) : nullptr;
    if (object == nullptr)
        LogPrintf("Error at UnitManager::AddNodesToCollectionByBoundingBox, no geom object with name %s.\n",
                  objectName.c_str());
    else if (m_pSurfaceNet != nullptr)
        m_pSurfaceNet->GetNet().AddNodesToCollectionByBoundingBox(collectionName, object);
    CheckStackSize(state, "UnitManager::AddNodesToCollectionByBoundingBox", expected);
    return 0;
}

// Takes no arguments and leaves the stack alone, so there is no height to check.
int UnitManager::ScriptReversePathPoints(lua_State*)
{
    ReversePathPoints();
    return 0;
}

int UnitManager::ScriptSetCloneUnitMeshes(lua_State* state)
{
    // The initial value is not applied on failure: a bad argument leaves the setting as it was.
    bool on = false;
    if (TakeBoolean(
            state, on,
            "Error at function UnitManager::SetCloneUnitMeshes bad parameter 1, boolean expected. \n"))
        SetCloneUnitMeshes(on);
    return 0;
}

int UnitManager::ScriptDeleteUnit(lua_State* state)
{
    // The first argument, where scripts have always put the name.
    std::string name;
    // Index 1 counts from the bottom of the stack, so extra arguments after the name do not shift
    // it. Without a readable name nothing is deleted and this method logs nothing. DeleteUnit gets
    // the calling state, as the creating methods do.
    if (PopString(state, 1, name))
        DeleteUnit(name, state);
    return 0;
}
