/*
 * Owns a Lua state, gives it a reduced set of standard libraries and can rebuild it from scratch.
 * Closing a state loses its globals, so AddFunction records each function and Reset registers the
 * recorded ones again. A function set through SetGlobalFunction alone does not survive a Reset.
 */
#include "Engine/Effects/LuaState.h"

#include "LuaStateFunctions.h"

namespace {

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

// Assigning nil removes the field. A missing table is passed over, and the final pop leaves the
// stack as it was in both cases.
void RemoveField(lua_State* state, const char* table, const char* field)
{
    lua_getglobal(state, table);
    if (lua_istable(state, -1)) {
        lua_pushnil(state);
        lua_setfield(state, -2, field);
    }
    lua_pop(state, 1);
}

// load and loadstring of the scripts accept source text only.
constexpr const char* kTextOnlyLoaders = R"(
local load = load
_G.load = function(chunk, name) return load(chunk, name, "t") end
_G.loadstring = function(text, name) return load(text, name, "t") end
)";

// Scripts come from data files that any storage folder can supply: they may compute
// and read the clock, but never reach files, processes or the environment, and never
// run bytecode.
void RestrictLibraries(lua_State* state)
{
    for (const char* field : {"dofile", "loadfile"})
        RemoveField(state, "_G", field);
    if (LoadLuaText(state, kTextOnlyLoaders) == 0)
        lua_pcall(state, 0, 0, 0);
    // Also drops the error message that a failed load or call leaves behind. It clears the whole
    // stack, so OpenScriptLibraries should run on a state with nothing on it.
    lua_settop(state, 0);
    for (const char* field : {"execute", "remove", "rename", "exit", "tmpname", "getenv", "setlocale"})
        RemoveField(state, LUA_OSLIBNAME, field);
}

} // namespace

void OpenScriptLibraries(lua_State* state)
{
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_os, LUA_OSLIBNAME);
    RestrictLibraries(state);
}

int LoadLuaText(lua_State* state, const std::string& text)
{
    // Mode "t" refuses precompiled chunks. The text doubles as the chunk name, which Lua quotes in
    // error messages. A non-zero result leaves the message on the stack.
    return luaL_loadbufferx(state, text.data(), text.size(), text.c_str(), "t");
}

CLuaState::CLuaState()
{
    Open();
}

CLuaState::~CLuaState()
{
    if (m_pState != nullptr)
        lua_close(m_pState);
}

void CLuaState::Open()
{
    m_pState = luaL_newstate();
    OpenScriptLibraries(m_pState);
}

void CLuaState::SetGlobalFunction(lua_CFunction function, const char* name)
{
    lua_pushcclosure(m_pState, function, 0);
    lua_setfield(m_pState, LUA_GLOBALSINDEX, name);
}

// Adding a name twice keeps both entries; since RegisterFunctions replays them in order, the later
// one wins after a Reset too.
void CLuaState::AddFunction(lua_CFunction function, const char* name)
{
    m_Functions.emplace_back(function, name);
    SetGlobalFunction(function, name);
}

void CLuaState::RegisterVariableTable()
{
    if (m_VariableTableName.empty())
        return;
    lua_newtable(m_pState);
    lua_pushcclosure(m_pState, LuaRun::ReadVariable, 0);
    lua_setfield(m_pState, LUA_GLOBALSINDEX, "__variable_index");
    // The variable table stays empty and gets this second table as its metatable. Reading a key it
    // lacks calls ReadVariable, while a key that a script has assigned is found directly and
    // bypasses it.
    lua_newtable(m_pState);
    lua_pushcclosure(m_pState, LuaRun::ReadVariable, 0);
    lua_setfield(m_pState, -2, "__index");
    lua_setmetatable(m_pState, -2);
    lua_setfield(m_pState, LUA_GLOBALSINDEX, m_VariableTableName.c_str());
}

void CLuaState::RegisterFunctions()
{
    for (const auto& [function, name] : m_Functions)
        SetGlobalFunction(function, name.c_str());
}

void CLuaState::Reset()
{
    if (m_pState != nullptr)
        lua_close(m_pState);
    Open();
    RegisterVariableTable();
    RegisterFunctions();
}
