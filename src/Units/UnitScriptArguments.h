// How the script methods of units read their arguments: from the top of the stack, last
// argument first, each removed once read. A failed read logs the method's own line and,
// when a unit is given, the line with that unit's name; arguments not yet read stay.
#pragma once

#include "Platform/D3DX9Math.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

class CUnit;
class Object;
class lua_Object;

// The "Unit" userdata on top: false when the top is no userdata; a Lua type error for a
// userdata of another class.
bool PopUnit(lua_State* state, CUnit*& out);

namespace UnitScript {

// "\tUnit name: ..." for the unit; nothing for null.
void LogUnitName(const CUnit* unit);
bool TakeNumber(lua_State* state, float& out, const char* error, const CUnit* named);
// A number truncated toward zero, held to the 32-bit range.
bool TakeWholeNumber(lua_State* state, int32_t& out, const char* error, const CUnit* named);
bool TakeBoolean(lua_State* state, bool& out, const char* error, const CUnit* named);
bool TakeString(lua_State* state, std::string& out, const char* error, const CUnit* named);
// x, y and z, read z first, with one line for any of them.
bool TakePoint(lua_State* state, D3DXVECTOR3& out, const char* error, const CUnit* named);
// The "lua_Object" userdata on top, like PopUnit; its handle may still have no object.
bool PopObjectHandle(lua_State* state, lua_Object*& out);
// The handle's scene object; null, after "CUnit::<method> lua_Object does not have
// attached Object", for a handle without one.
Object* AttachedObject(const lua_Object* handle, const char* method, const CUnit* named);
D3DXVECTOR3 WorldPosition(Object& object);

// The failure results: one false, or one nil.
int PushFalse(lua_State* state);
int PushNil(lua_State* state);

} // namespace UnitScript
