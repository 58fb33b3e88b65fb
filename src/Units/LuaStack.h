// The helpers with which bound methods read their arguments (from the top of the stack,
// last argument first) and script globals, and the checks with which bound code
// verifies its own stack discipline. Each helper removes what it read only on success.
#pragma once

#include <lua.hpp>

#include <string>

// A string or a number at index; removes it.
bool PopString(lua_State* state, int index, std::string& out);
// A number or a numeric string at the top, narrowed to float; removes it.
bool PopNumber(lua_State* state, float& out);
// Only a boolean at the top counts (nil, numbers and strings do not); removes it.
bool PopBoolean(lua_State* state, bool& out);

// A new table {[1] = x, [2] = y, [3] = z} on top, with the value of the global "Vector"
// as its metatable when that is a table.
void PushVectorTable(lua_State* state, float x, float y, float z);

// Push the global; when it has the wanted kind, convert and pop it. Otherwise the
// pushed value stays on the stack.
bool GetGlobalString(lua_State* state, const char* name, std::string& out);
bool GetGlobalNumber(lua_State* state, const char* name, float& out);
bool GetGlobalBoolean(lua_State* state, const char* name, bool& out);

// The stack-size check of most bound code: when the height is not the expected one,
// logs "Error: Stack size error at function ..." with the function's name and both
// heights. Nothing is corrected. True when the height was right.
bool CheckStackSize(lua_State* state, const char* functionName, int expected);
// The older check of the animation code: logs its own first line (a whole line with
// its line feed), then "Stack size before ... after ..." with both heights.
bool CheckStackSizeBeforeAfter(lua_State* state, const char* errorLine, int expected);
