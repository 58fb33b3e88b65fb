// The "Unit" methods that build paths and take the per-frame steps along them.
#include "Units/Unit.h"

#include "Units/LuaStack.h"
#include "Units/UnitScriptArguments.h"
#include "Units/lua_Object.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <cstdio>

using namespace UnitScript;

// Takes x, y and z and hands back BuildPath's answer as a boolean. A unit that fails
// IsScriptManaged, or arguments that do not read as a point, give the script no result at all,
// which is not the same as false.
int CUnit::ScriptBuildPath(lua_State* state)
{
    if (!IsScriptManaged("BuildPath"))
        return 0;
    // Must be taken before the arguments are popped: three coordinates leave and one result
    // arrives, so a stack of 3 has to end at 3 - 3 + 1 = 1.
    const int expected = lua_gettop(state) - 3 + 1;
    D3DXVECTOR3 point;
    if (!TakePoint(state, point, "Units Error: bad parameters at function Unit::BuildPath\n", this))
        return 0;
    lua_pushboolean(state, BuildPath(point));
    CheckStackSize(state, "CUnit::BuildPath", expected);
    return 1;
}

int CUnit::ScriptFollowPath(lua_State* state)
{
    if (!IsScriptManaged("FollowPath"))
        return 0;
    const int expected = lua_gettop(state) - 3;
    D3DXVECTOR3 point;
    if (!TakePoint(state, point, "Units Error: bad parameters at function Unit::FollowPath (GoToPath)\n",
                   this))
        return 0;
    // Nothing is pushed for the script, so the stack can be checked before FollowPath runs.
    CheckStackSize(state, "CUnit::FollowPath", expected);
    FollowPath(point);
    return 0;
}

int CUnit::ScriptFollowRoundPath(lua_State* state)
{
    if (!IsScriptManaged("FollowRoundPath"))
        return 0;
    const int expected = lua_gettop(state) - 2;
    lua_Object* handles[2] = {};
    // The last argument is on top of the stack, so the end is popped first into handles[1] and the
    // centre second into handles[0].
    for (int position = 2; position >= 1; --position) {
        if (!PopObjectHandle(state, handles[position - 1])) {
            LogPrintf("Error at function CUnit::FollowRoundPath bad parameter(%d). Expected lua_Object. \n",
                      position);
            return 0;
        }
    }
    Object* centre = AttachedObject(handles[0], "FollowRoundPath", this);
    // A centre that fails skips the second lookup, so the one null test below covers both objects.
    Object* end = centre != nullptr ? AttachedObject(handles[1], "FollowRoundPath", this) : nullptr;
    if (end == nullptr)
        return 0;
    CheckStackSize(state, "CUnit::FollowRoundPath", expected);
    FollowRoundPath(WorldPosition(*centre), WorldPosition(*end));
    return 0;
}

int CUnit::ScriptFollowRoundPathPos(lua_State* state)
{
    if (!IsScriptManaged("FollowRoundPathPos"))
        return 0;
    constexpr int kArguments = 6;
    constexpr size_t kLineSize = 128;
    float values[kArguments] = {};
    // Runs from the top of the stack down: argument 6 lands in values[5] and argument 1 in
    // values[0], so the array ends up in script order, centre first and then end.
    for (int position = kArguments; position >= 1; --position) {
        char error[kLineSize];
        // The line is built before each read because TakeNumber is handed the text in case the
        // read fails.
        std::snprintf(error, sizeof error,
                      "Units Error: bad parameter(%d) at function Unit::FollowRoundPathPos expected number\n",
                      position);
        if (!TakeNumber(state, values[position - 1], error, this))
            return 0;
    }
    FollowRoundPath(D3DXVECTOR3(values[0], values[1], values[2]),
                    D3DXVECTOR3(values[3], values[4], values[5]));
    return 0;
}

int CUnit::ScriptMoveTo(lua_State* state)
{
    if (!IsScriptManaged("MoveTo"))
        return 0;
    const int expected = lua_gettop(state) - 3;
    D3DXVECTOR3 point;
    if (!TakePoint(state, point, "Units Error: bad parameters at function Unit::MoveTo (GoTo)\n", this))
        return 0;
    CheckStackSize(state, "CUnit::MoveTo", expected);
    MoveTo(point);
    return 0;
}

int CUnit::ScriptMove(lua_State*)
{
    if (IsScriptManaged("Move"))
        Move();
    return 0;
}

int CUnit::ScriptSetPositionOnPath(lua_State* state)
{
    if (!IsScriptManaged("SetPositionOnPath"))
        return 0;
    const int expected = lua_gettop(state) - 1 + 1;
    float distance = 0.0f;
    if (!TakeNumber(state, distance,
                    "Error at function CUnit::SetPositionOnPath bad parameter 1, expected number.\n", this))
        return 0;
    lua_pushboolean(state, SetPositionOnPath(distance));
    CheckStackSize(state, "CUnit::SetPositionOnPath", expected);
    return 1;
}

int CUnit::ScriptBuildIntermediatePath(lua_State* state)
{
    if (!IsScriptManaged("BuildIntermediatePath"))
        return 0;
    const int expected = lua_gettop(state) - 2 + 1;
    float value = 0.0f;
    std::string name;
    // The number is the second argument and so lies on top; swapping the two reads would test the
    // number as the name.
    if (!TakeNumber(state, value,
                    "Error at function CUnit::BuildIntermediatePath bad parameter 2, expected number.\n",
                    this) ||
        !TakeString(state, name,
                    "Error at function CUnit::BuildIntermediatePath bad parameter 1, expected string.\n",
                    this))
        return 0;
    // Both branches push exactly one value, so the count returned holds either way and the script
    // can test for nil.
    if (BuildIntermediatePath(name, value))
        lua_pushnumber(state, value);
    else
        lua_pushnil(state);
    CheckStackSize(state, "CUnit::BuildIntermediatePath", expected);
    return 1;
}
