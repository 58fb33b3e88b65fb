// Host code that touches script values the way a script call does: inside a protected
// call, so that a Lua error on the way (a replaced global, a failing metamethod) is
// logged instead of ending the program.
#pragma once

#include <lua.hpp>

#include <functional>

// Runs `work` on `state` as a protected call; false, with "LUA: <error>" logged, when a
// Lua error ended it, and false without a state. The stack is as before either way.
bool RunAsScriptCall(lua_State* state, const std::function<void(lua_State*)>& work);
