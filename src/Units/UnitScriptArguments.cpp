/*
 * Moves script arguments from the Lua stack into C++ values. The Take functions wrap a checked
 * read, and a failed one goes through Refuse, which logs and hands back false, so a caller can
 * stop at once. PopUnit and PopObjectHandle log nothing and leave that to their caller. Reads work
 * from the top of the stack, so a caller must take the script's arguments in reverse order.
 */
#include "Units/UnitScriptArguments.h"

#include "Units/LuaStack.h"
#include "Units/Unit.h"
#include "Units/lua_Object.h"

#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"

bool PopUnit(lua_State* state, CUnit*& out)
{
    // The empty stack is tested first because index -1 names no slot there.
    if (lua_gettop(state) == 0 || !lua_isuserdata(state, -1))
        return false;
    out = LuaBinding<CUnit>::Check(state, -1);
    lua_pop(state, 1);
    return true;
}

namespace UnitScript {

namespace {

// The failure lines of one argument.
bool Refuse(const char* error, const CUnit* named)
{
    LogPrintf("%s", error);
    LogUnitName(named);
    return false;
}

} // namespace

void LogUnitName(const CUnit* unit)
{
    if (unit != nullptr)
        LogPrintf("\tUnit name: \"%s\"\n", unit->GetName().c_str());
}

bool TakeNumber(lua_State* state, float& out, const char* error, const CUnit* named)
{
    return PopNumber(state, out) || Refuse(error, named);
}

bool TakeWholeNumber(lua_State* state, int32_t& out, const char* error, const CUnit* named)
{
    if (lua_gettop(state) == 0 || !lua_isnumber(state, -1))
        return Refuse(error, named);
    // 3.9 gives 3, -3.9 gives -3 and 5e9 gives 2147483647. A string that Lua can convert to a
    // number passes the test above too.
    out = SaturatingCast<int32_t>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return true;
}

bool TakeBoolean(lua_State* state, bool& out, const char* error, const CUnit* named)
{
    return PopBoolean(state, out) || Refuse(error, named);
}

bool TakeString(lua_State* state, std::string& out, const char* error, const CUnit* named)
{
    return PopString(state, -1, out) || Refuse(error, named);
}

bool TakePoint(lua_State* state, D3DXVECTOR3& out, const char* error, const CUnit* named)
{
    // The first failure ends the chain: with a bad y, z is already gone from the stack and x is
    // still unread.
    return (PopNumber(state, out.z) && PopNumber(state, out.y) && PopNumber(state, out.x)) ||
           Refuse(error, named);
}

bool PopObjectHandle(lua_State* state, lua_Object*& out)
{
    if (lua_gettop(state) == 0 || !lua_isuserdata(state, -1))
        return false;
    out = LuaBinding<lua_Object>::Check(state, -1);
    lua_pop(state, 1);
    return true;
}

Object* AttachedObject(const lua_Object* handle, const char* method, const CUnit* named)
{
    // A null handle ends like a handle without an object: same log line, null result.
    Object* object = handle != nullptr ? handle->GetObject() : nullptr;
    if (object == nullptr) {
        LogPrintf("CUnit::%s lua_Object does not have attached Object\n", method);
        LogUnitName(named);
    }
    return object;
}

D3DXVECTOR3 WorldPosition(Object& object)
{
    const float* position = object.GetPosition();
    return {position[0], position[1], position[2]};
}

int PushFalse(lua_State* state)
{
    lua_pushboolean(state, 0);
    return 1;
}

int PushNil(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

} // namespace UnitScript
