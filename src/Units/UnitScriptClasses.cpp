/*
 * Binds CUnit and UnitManager, in that order, into the caller's Lua state.
 */
#include "Units/UnitScriptClasses.h"

#include "Units/LuaBinding.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"

void RegisterUnitClasses(lua_State* state)
{
    LuaBinding<CUnit>::Register(state);
    LuaBinding<UnitManager>::Register(state);
}
