// The Lua interpreter in which meta effects compose their texts. Every run starts
// from a fresh lua_State; the functions and the variable table registered once are
// put into each new state again.
#pragma once

#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

// Loads a chunk of Lua source as luaL_loadstring does (the text is also its chunk
// name), refusing precompiled chunks: effect texts come from data files, and the
// interpreter does not check bytecode.
int LoadLuaText(lua_State* state, const std::string& text);

// The libraries every script state of the program gets: base (with coroutine), table,
// math, string and os, without the parts that reach files, processes, the environment
// or bytecode (no dofile or loadfile; load and loadstring take source text only; os
// without execute, remove, rename, exit, tmpname, getenv and setlocale). No io,
// package, debug, jit or ffi. Leaves the stack empty.
void OpenScriptLibraries(lua_State* state);

class CLuaState {
public:
    CLuaState();
    ~CLuaState();
    CLuaState(const CLuaState&) = delete;
    CLuaState& operator=(const CLuaState&) = delete;

    // Remembers the function and sets it as a global of the current state.
    void AddFunction(lua_CFunction function, const char* name);
    void SetVariableTableName(const std::string& name) { m_VariableTableName = name; }
    // Creates the (empty) variable table whose reads go to the current variable set.
    void RegisterVariableTable();
    void RegisterFunctions();
    // Closes the state and opens a new one with the libraries, table and functions.
    void Reset();
    lua_State* GetState() const { return m_pState; }

private:
    void Open();
    void SetGlobalFunction(lua_CFunction function, const char* name);

    lua_State* m_pState = nullptr;
    std::vector<std::pair<lua_CFunction, std::string>> m_Functions;
    std::string m_VariableTableName;
};
