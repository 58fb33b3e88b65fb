// The host's call that makes units scriptable in a state: the classes "Unit" and
// "UnitManager". A host that hands its manager to scripts pushes it with
// LuaBinding<UnitManager>::Push, which keeps the manager the host's.
#pragma once

#include <lua.hpp>

void RegisterUnitClasses(lua_State* state);
