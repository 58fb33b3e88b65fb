/*
 * Passes the address of the work through lua_cpcall to RunWork, which calls it inside the
 * protected call.
 */
#include "Units/ScriptCall.h"

#include "Engine/Utils/Log/LogPrintf.h"

namespace {

using Work = std::function<void(lua_State*)>;

int RunWork(lua_State* state)
{
    const auto* work = static_cast<const Work*>(lua_touserdata(state, 1));
    // The pointer is the only argument, so removing it lets the work start on an empty stack.
    lua_pop(state, 1);
    (*work)(state);
    return 0;
}

} // namespace

bool RunAsScriptCall(lua_State* state, const std::function<void(lua_State*)>& work)
{
    if (state == nullptr)
        return false;
    const int top = lua_gettop(state);
    const bool ran = lua_cpcall(state, RunWork, const_cast<Work*>(&work)) == 0;
    if (!ran)
        LogPrintf("LUA: %s\n",
                  lua_isstring(state, -1) ? lua_tostring(state, -1) : "(error object is not a string)");
    lua_settop(state, top);
    return ran;
}
