// The proxy's script methods: scenes, tuning values, the clock and messages.
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Units/LuaCtrlValue.h"
#include "Units/LuaStack.h"
#include "Units/lua_Proxy.h"
#include "Units/lua_Scene.h"

// Leaves one value on the stack either way: the view's userdata or nil. On success the view is
// also stored as the global of the name, and the reference handed back keeps its userdata from
// being collected. On failure the caller's reference is left as it was.
lua_Scene* lua_Proxy::MakeView(lua_State* state, Scene* scene, const std::string& name, int& reference)
{
    lua_Scene* view = LuaBinding<lua_Scene>::Create(state);
    if (view == nullptr) {
        lua_pushnil(state);
        return nullptr;
    }
    view->SetScene(scene);
    // Both lua_setfield and luaL_ref pop the value they store, so a copy is pushed for each and
    // the original stays on top as the result.
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_GLOBALSINDEX, name.c_str());
    lua_pushvalue(state, -1);
    reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return view;
}

// The first call builds the view, and later calls push the same userdata through the stored
// reference. When the view cannot be made the bound flag stays false, so the next call tries
// again.
int lua_Proxy::GetScene(lua_State* state)
{
    if (!m_bMainSceneBound) {
        int reference = LUA_NOREF;
        m_pMainSceneView = MakeView(state, m_pMainScene, m_MainSceneName, reference);
        if (m_pMainSceneView == nullptr)
            return 1;
        // The main view is the proxy's: it deletes the view and its handles itself.
        m_MainSceneViewReference = LuaBinding<lua_Scene>::Adopt(state, -1);
        // The reference from MakeView only bridges the time until Adopt supplies the one that is
        // kept. Without this release its registry slot would stay occupied.
        luaL_unref(state, LUA_REGISTRYINDEX, reference);
        m_bMainSceneBound = true;
        return 1;
    }
    if (m_pMainSceneView == nullptr)
        lua_pushnil(state);
    else
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_MainSceneViewReference);
    return 1;
}

// One name goes in and one value comes out, so the stack must end at its entry size: with a single
// argument it goes from 1 to 0 and back to 1.
int lua_Proxy::GetSceneByName(lua_State* state)
{
    const int entry = lua_gettop(state);
    std::string name;
    if (!PopString(state, -1, name)) {
        LogPrintf("Error: Bad parameter(1) at function lua_Proxy::GetSceneByName expected string.\n");
        lua_pushnil(state);
        return 1;
    }
    SceneEntry* found = nullptr;
    // When two entries share a name, the first one in the list is found.
    for (SceneEntry& scene : m_Scenes)
        if (scene.name == name) {
            found = &scene;
            break;
        }
    // Each branch pushes one value. The view is made on the first lookup and kept in the entry; if
    // that fails, the entry's view stays null and the next lookup tries again.
    if (found == nullptr)
        lua_pushnil(state);
    else if (found->view != nullptr)
        lua_rawgeti(state, LUA_REGISTRYINDEX, found->reference);
    else
        found->view = MakeView(state, found->scene, name, found->reference);
    CheckStackSize(state, "lua_Proxy::GetSceneByName", entry);
    return 1;
}

// The arguments are popped from the top, last one first, which is why the checks run from
// parameter 4 down to parameter 1. Reordering them would read the wrong values. Four arguments go
// and nothing is returned, so a call with 4 values must end at 0.
int lua_Proxy::RegisterInCtrl(lua_State* state)
{
    const int expected = lua_gettop(state) - 4;
    std::string functionName;
    bool runFunction = false;
    std::string ctrlName;
    std::string globalName;
    if (!PopString(state, -1, functionName)) {
        LogPrintf("Error: Bad parameter(4) at function lua_Proxy::RegisterInCtrl expected string\n");
        return 0;
    }
    if (!PopBoolean(state, runFunction)) {
        LogPrintf("Error: Bad parameter(3) at function lua_Proxy::RegisterInCtrl expected boolean\n");
        return 0;
    }
    if (!PopString(state, -1, ctrlName)) {
        LogPrintf("Error: Bad parameter(2) at function lua_Proxy::RegisterInCtrl expected string\n");
        return 0;
    }
    if (!PopString(state, -1, globalName)) {
        LogPrintf("Error: Bad parameter(1) at function lua_Proxy::RegisterInCtrl expected string\n");
        return 0;
    }
    if (m_pTuning == nullptr) {
        LogPrintf("Error at function lua_Proxy::RegisterInCtrl TunningControl is not set.\n");
        return 0;
    }
    // The list owns the new value. Its first Update runs right here, through back(), so it has to
    // follow the insertion.
    m_CtrlValues.push_back(
        std::make_unique<LuaCtrlValue>(globalName, ctrlName, functionName, runFunction, m_pTuning));
    m_CtrlValues.back()->Update(state);
    CheckStackSize(state, "lua_Proxy::RegisterInCtrl", expected);
    return 0;
}

// Takes no argument from the stack, so the expected size is the entry size plus the one number
// pushed.
int lua_Proxy::GetTime(lua_State* state)
{
    const int expected = lua_gettop(state) + 1;
    lua_pushnumber(state, m_Timer.GetTime());
    CheckStackSize(state, "lua_Proxy::GetTime", expected);
    return 1;
}

int lua_Proxy::GetElapsedTime(lua_State* state)
{
    const int expected = lua_gettop(state) + 1;
    lua_pushnumber(state, m_Timer.GetFrameTime());
    CheckStackSize(state, "lua_Proxy::GetElapsedTime", expected);
    return 1;
}

// The name is replaced by the number, leaving the stack size unchanged. A bad name or absent
// tuning control gives nil instead.
int lua_Proxy::GetCtrlValue(lua_State* state)
{
    const int entry = lua_gettop(state);
    std::string name;
    if (!PopString(state, -1, name)) {
        LogPrintf("Error: Bad parameter(1) at function lua_Proxy::GetLuaString expected string.\n");
        lua_pushnil(state);
        return 1;
    }
    if (m_pTuning == nullptr) {
        LogPrintf("Error at function lua_Proxy::GetCtrlValue TunningControl is not set.\n");
        lua_pushnil(state);
        return 1;
    }
    lua_pushnumber(state, *m_pTuning->GetValuePtr(name));
    CheckStackSize(state, "lua_Proxy::GetCtrlValue", entry);
    return 1;
}

// The script can tell an error, which gives nil, from an unchanged value, which gives false,
// although both count as false in a Lua condition.
int lua_Proxy::ValueChanged(lua_State* state)
{
    const int entry = lua_gettop(state);
    std::string name;
    if (!PopString(state, -1, name)) {
        LogPrintf("Error: Bad parameter(1) at function lua_Proxy::ValueChanged expected string.\n");
        lua_pushnil(state);
        return 1;
    }
    if (m_pTuning == nullptr) {
        LogPrintf("Error at function lua_Proxy::ValueChanged TunningControl is not set.\n");
        lua_pushnil(state);
        return 1;
    }
    lua_pushboolean(state, IsValueChanged(name));
    CheckStackSize(state, "lua_Proxy::ValueChanged", entry);
    return 1;
}

// The script's entry to the overload taking a string: it pops the message and passes it on,
// returning nothing to Lua.
int lua_Proxy::SendMessage(lua_State* state)
{
    const int expected = lua_gettop(state) - 1;
    std::string message;
    if (!PopString(state, -1, message)) {
        LogPrintf("Error: Bad parameter(1) at function lua_Proxy::SendMessage expected string.\n");
        return 0;
    }
    // Checked before the message goes out, so the check covers the popped argument alone and not
    // what handling the message does to the stack.
    CheckStackSize(state, "lua_Proxy::SendMessage", expected);
    SendMessage(message);
    return 0;
}
