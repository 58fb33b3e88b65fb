/*
 * Moves values between the Lua stack and C++ variables and checks that bound code leaves the stack
 * at the height it should. The global readers push a value and then rely on the matching Pop
 * helper for the type test, the conversion and the removal. A failed test leaves both the output
 * variable and the stack entry alone, so the caller has to restore the height.
 */
#include "Units/LuaStack.h"

#include "Engine/Utils/Log/LogPrintf.h"

namespace {

bool IsBoolean(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TBOOLEAN;
}

} // namespace

bool PopString(lua_State* state, int index, std::string& out)
{
    // The height is tested first because index -1 names no value on an empty stack.
    if (lua_gettop(state) == 0 || !lua_isstring(state, index))
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    // Copied by length, which keeps embedded zero bytes, and before the removal, since Lua
    // guarantees the text only while its value is on the stack.
    out.assign(text, length);
    lua_remove(state, index);
    return true;
}

bool PopNumber(lua_State* state, float& out)
{
    if (lua_gettop(state) == 0 || !lua_isnumber(state, -1))
        return false;
    out = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return true;
}

bool PopBoolean(lua_State* state, bool& out)
{
    if (lua_gettop(state) == 0 || !IsBoolean(state, -1))
        return false;
    out = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return true;
}

void PushVectorTable(lua_State* state, float x, float y, float z)
{
    constexpr int kComponents = 3;
    lua_createtable(state, kComponents, 0);
    const float components[kComponents] = {x, y, z};
    for (int i = 0; i < kComponents; ++i) {
        lua_pushnumber(state, components[i]);
        // Pops the number and stores it under i + 1, as Lua arrays count from 1; the table is at
        // -2 while the number lies above it.
        lua_rawseti(state, -2, i + 1);
    }
    lua_getglobal(state, "Vector");
    // Either branch takes the fetched global off again, leaving the new table on top.
    if (lua_istable(state, -1))
        lua_setmetatable(state, -2);
    else
        lua_pop(state, 1);
}

bool GetGlobalString(lua_State* state, const char* name, std::string& out)
{
    lua_getglobal(state, name);
    return PopString(state, -1, out);
}

bool GetGlobalNumber(lua_State* state, const char* name, float& out)
{
    lua_getglobal(state, name);
    return PopNumber(state, out);
}

bool GetGlobalBoolean(lua_State* state, const char* name, bool& out)
{
    lua_getglobal(state, name);
    return PopBoolean(state, out);
}

bool CheckStackSize(lua_State* state, const char* functionName, int expected)
{
    const int current = lua_gettop(state);
    if (current == expected)
        return true;
    LogPrintf("Error: Stack size error at function \"%s\".\n", functionName);
    LogPrintf("       Correct stack size: %d, current size: %d.\n", expected, current);
    return false;
}

bool CheckStackSizeBeforeAfter(lua_State* state, const char* errorLine, int expected)
{
    const int current = lua_gettop(state);
    if (current == expected)
        return true;
    LogPrintf("%s", errorLine);
    LogPrintf("       Stack size before %d after %d\n", expected, current);
    return false;
}
