// The host's side of scene scripting: the Lua state scene and unit scripts run in, the
// registration of the scene classes with the one proxy, and the start of the script.
//
// A host, on one thread: InitLuaState; RegisterLuaSceneClasses (and "Unit" and
// "UnitManager" through LuaBinding::Register when it uses units); the proxy's
// SetMainScene, SetTuningControl, AddScene and AddMessageListener; loads the scene script
// with LoadLuaText and runs it; Init once; then every frame the proxy's Render. At the
// end it closes the state (which deletes the proxy and every handle) while the scenes
// still exist.
//
// This state is never the effect scripts' (CLuaState): no value, reference or class
// crosses between the two.
#pragma once

#include <lua.hpp>

class lua_Proxy;

// A new state with the script libraries (Engine/Effects/LuaState.h: OpenScriptLibraries)
// and the random generator seeded from the program's rand(); null when no state could
// be made.
lua_State* InitLuaState();

// Registers "lua_Proxy", makes the proxy (the global "Proxy"), then registers
// "lua_Scene", "lua_Object" and "lua_GeomObject". The proxy belongs to the state and
// stays until the state is closed; null when it could not be made (logged).
lua_Proxy* RegisterLuaSceneClasses(lua_State* state);

// Runs Proxy.Init in a fresh coroutine; false, with the error logged, when it could not
// run or raised an error.
bool Init(lua_State* state);
