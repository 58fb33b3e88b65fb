// The values shared by the native Lua functions during one meta-effect run, and the
// functions themselves. Runs never nest, so one set serves the program.
#pragma once

#include "Engine/Effects/MetaVariableSet.h"

#include <lua.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Storage {
class IStorage;
}

namespace LuaRun {
struct Context {
    const MetaVariableSet* variables = nullptr;
    std::set<std::string> newNames;
    std::string printBuffer;
    int32_t blockIndex = 0;
    std::string sourceName;
    std::vector<std::string> modulePatterns;
    std::set<std::string> loadedModules;
    Storage::IStorage* moduleStorage = nullptr;
};
Context& GetContext();

int Print(lua_State* state);
int PrintToLog(lua_State* state);
int Require(lua_State* state);
int ReadVariable(lua_State* state);

// The text with every line feed that lacks a carriage return before it made CR LF.
std::string ToCRLF(const std::string& text);
} // namespace LuaRun
