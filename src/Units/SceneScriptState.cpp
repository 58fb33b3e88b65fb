/*
 * Prepares a Lua state for scene scripts in three steps that must run in order: create and seed
 * the state, register the classes and publish the proxy, then start the script through Proxy.Init.
 * The last step needs the global set by the second and the script loaded in between.
 */
#include "Units/SceneScriptState.h"

#include "Engine/Effects/LuaState.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/LuaStack.h"
#include "Units/ScriptCoroutine.h"
#include "Units/lua_GeomObject.h"
#include "Units/lua_Object.h"
#include "Units/lua_Proxy.h"
#include "Units/lua_Scene.h"

#include <cfloat>
#include <cstdlib>

namespace {

constexpr float kRandMax = 32767.0f;

// A seed anywhere between minus the smallest normal float and the largest float.
double DrawRandomSeed()
{
    return static_cast<float>(std::rand()) / kRandMax * (FLT_MAX - (-FLT_MIN)) + (-FLT_MIN);
}

} // namespace

lua_State* InitLuaState()
{
    lua_State* state = luaL_newstate();
    if (state == nullptr)
        return nullptr;
    const int entry = lua_gettop(state);
    OpenScriptLibraries(state);
    lua_getglobal(state, LUA_MATHLIBNAME);
    lua_getfield(state, -1, "randomseed");
    lua_remove(state, -2);
    lua_pushnumber(state, DrawRandomSeed());
    // A failed seeding is not fatal: the error value is popped to restore the stack height, and
    // the state is still returned.
    if (lua_pcall(state, 1, 0, 0) != 0)
        lua_pop(state, 1);
    CheckStackSize(state, "InitLuaState", entry);
    return state;
}

lua_Proxy* RegisterLuaSceneClasses(lua_State* state)
{
    LuaBinding<lua_Proxy>::Register(state);
    lua_Proxy* proxy = LuaBinding<lua_Proxy>::Create(state);
    if (proxy != nullptr) {
        // The host keeps the proxy's address: a script that clears "Proxy" must not let
        // the collector take it before the state closes.
        lua_pushvalue(state, -1);
        // Takes the copy off the stack, and the setfield below takes the original. The reference
        // number is dropped, so no later code can release it.
        luaL_ref(state, LUA_REGISTRYINDEX);
        lua_setfield(state, LUA_GLOBALSINDEX, "Proxy");
    }
    LuaBinding<lua_Scene>::Register(state);
    LuaBinding<lua_Object>::Register(state);
    LuaBinding<lua_GeomObject>::Register(state);
    return proxy;
}

bool Init(lua_State* state)
{
    // Init receives the proxy as self, and a missing Init counts as a failure.
    static constexpr ScriptFunctionCall kInitCall{"Proxy", "Init", "Proxy_Coroutine", true, false};
    const int entry = lua_gettop(state);
    std::string_view error;
    const bool ran = RunInFreshCoroutine(state, kInitCall, 0, error) == ECoroutineOutcome::Finished;
    if (!ran)
        LogPrintf("LUA: %.*s\n", static_cast<int>(error.size()), error.data());
    // Must come after the logging, since the error text is a view of a string on this stack.
    lua_settop(state, entry);
    return ran;
}
