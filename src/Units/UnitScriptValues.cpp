// The "Unit" methods on other units and on the script's own named values.
#include "Units/Unit.h"

#include "Units/LuaStack.h"
#include "Units/UnitManager.h"
#include "Units/UnitScriptArguments.h"

using namespace UnitScript;

int CUnit::ScriptGetNearestUnit(lua_State* state)
{
    if (!IsScriptManaged("GetNearestUnit"))
        return 0;
    // No argument is read, so the height grows by the one result: 0 + 1 = 1.
    const int expected = lua_gettop(state) + 1;
    // The nearest unit's script object is whatever its name's global now holds.
    if (const CUnit* nearest = m_pManager->GetNearestUnit(this))
        lua_getglobal(state, nearest->GetName().c_str());
    else
        lua_pushnil(state);
    CheckStackSize(state, "CUnit::GetNearestUnit", expected);
    return 1;
}

int CUnit::ScriptSetVariable(lua_State* state)
{
    if (!IsScriptManaged("SetVariable"))
        return 0;
    const int expected = lua_gettop(state) - 2;
    std::string value;
    std::string name;
    // The value is the second argument and lies on top, so it is taken before the name; if either
    // read fails, SetVariable is not called.
    if (!TakeString(state, value, "Error at function CUnit::SetVariable bad parameter 2, expected string.\n",
                    this) ||
        !TakeString(state, name, "Error at function CUnit::SetVariable bad parameter 1, expected string.\n",
                    this))
        return 0;
    SetVariable(name, value);
    CheckStackSize(state, "CUnit::SetVariable", expected);
    return 0;
}

int CUnit::ScriptGetVariable(lua_State* state)
{
    // An unmanaged unit, a bad argument and a name GetVariable does not find all give nil, so
    // scripts cannot tell them apart.
    if (!IsScriptManaged("GetVariable"))
        return PushNil(state);
    const int expected = lua_gettop(state);
    std::string name;
    if (!TakeString(state, name, "Error at function CUnit::GetVariable bad parameter 1, expected string.\n",
                    this))
        return PushNil(state);
    std::string value;
    // Pushing with the length keeps zero bytes inside the value, where a plain C string push would
    // stop at the first one.
    if (GetVariable(name, value))
        lua_pushlstring(state, value.data(), value.size());
    else
        lua_pushnil(state);
    CheckStackSize(state, "CUnit::GetVariable", expected);
    return 1;
}
