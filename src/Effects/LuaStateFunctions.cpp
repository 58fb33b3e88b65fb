/*
 * Implements the native functions that scripts call: collecting printed text, writing to the log,
 * loading modules and reading variables. Each public function runs its body through Guarded, which
 * turns a C++ exception or a rejected argument into a Lua error. The bodies share the single
 * Context from GetContext, which is not tied to a lua_State, so its variables, module storage and
 * patterns have to be set before a script that needs them runs.
 */
#include "LuaStateFunctions.h"
#include "Engine/Effects/LuaState.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/IStorage.h"
#include "Engine/Utils/Storage/IStorageFile.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace LuaRun {
namespace {

// Bodies return how many results they pushed, so a negative number is free to mean rejected
// arguments.
constexpr int kIncorrectArgument = -1;

// Numbers count as text because lua_tostring converts them. A call without arguments passes as
// well.
bool AllArgumentsAreText(lua_State* state)
{
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(state, i);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return false;
    }
    return true;
}

// Runs body so that no C++ exception crosses into Lua: a failure leaves its message
// on the stack and returns false; the caller raises it outside every try block.
bool RunGuarded(lua_State* state, int (*body)(lua_State*), int& results)
{
    try {
        results = body(state);
        if (results != kIncorrectArgument)
            return true;
        lua_pushstring(state, "incorrect argument");
    } catch (const std::exception& error) {
        lua_pushstring(state, error.what());
    } catch (...) {
        lua_pushstring(state, "unknown native error");
    }
    return false;
}

template <int (*Body)(lua_State*)> int Guarded(lua_State* state)
{
    int results = 0;
    // lua_error does not return and may jump past destructors, so it is raised here, after the
    // body and its strings are gone.
    if (!RunGuarded(state, Body, results))
        return lua_error(state);
    return results;
}

int PrintBody(lua_State* state)
{
    if (!AllArgumentsAreText(state))
        return kIncorrectArgument;
    // Arguments are joined without separators or a line break: the values "a" and 1 add "a1" to
    // the buffer.
    for (int i = 1, count = lua_gettop(state); i <= count; ++i)
        GetContext().printBuffer += lua_tostring(state, i);
    return 0;
}

int PrintToLogBody(lua_State* state)
{
    if (!AllArgumentsAreText(state))
        return kIncorrectArgument;
    const Context& context = GetContext();
    for (int i = 1, count = lua_gettop(state); i <= count; ++i) {
        LogPrintf("%s(%i) ", context.sourceName.c_str(), static_cast<int>(context.blockIndex));
        LogPrintf("- %s \n", lua_tostring(state, i));
    }
    return 0;
}

// Module names are file names, never patterns: every character that means something
// to a regular expression is matched as itself.
std::string EscapeForPattern(std::string_view name)
{
    // The name "core.lua" becomes "core\.lua", so the dot no longer matches any other character.
    std::string escaped;
    for (const char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// An empty result can mean an empty file or a missing one; opened tells the two apart.
std::string ReadWholeFile(Storage::IStorage& storage, const std::string& name, bool& opened)
{
    Storage::IStorageFile* file = storage.Open(name.c_str());
    opened = file != nullptr;
    if (file == nullptr)
        return {};
    // A negative size is treated as 0, since converting it to size_t would ask for a huge string.
    std::string text(static_cast<size_t>(std::max(file->GetSize(), 0)), '\0');
    // Read reports whole requests, not bytes: the size tells how much arrived.
    if (!text.empty())
        file->Read(text.data(), static_cast<int>(text.size()));
    storage.Close(file);
    return text;
}

void RunModuleFile(lua_State* state, Storage::IStorage& storage, const std::string& name)
{
    bool opened = false;
    const std::string text = ReadWholeFile(storage, name, opened);
    if (!opened)
        return;
    const int top = lua_gettop(state);
    // An error in one module file is logged and not raised, so the requiring script and the
    // remaining files carry on.
    if (LoadLuaText(state, text) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0)
        LogPrintf("Error LoadLuaLibraries in file '%s' = %i \n", name.c_str(), 1);
    // Drops whatever the module returned, or the error message, so that running many files does
    // not fill the stack.
    lua_settop(state, top);
}

void LoadModule(lua_State* state, const std::string& moduleName)
{
    Context& context = GetContext();
    for (const std::string& pattern : context.modulePatterns) {
        std::string expansion;
        // Each question mark is replaced by the module name: pattern "lib/?.lua" with module
        // "math" gives "lib/math.lua".
        for (const char c : pattern)
            expansion += c == '?' ? moduleName : std::string(1, c);
        // The name is recorded before its files run, so two modules that require each other do not
        // loop. It also stays recorded when nothing is found or the file fails, and a later
        // require then skips it.
        if (!context.loadedModules.insert(expansion).second)
            continue;
        if (context.moduleStorage == nullptr)
            continue;
        std::vector<std::string> files;
        context.moduleStorage->FindFiles(EscapeForPattern(expansion).c_str(), &files);
        for (const std::string& file : files)
            RunModuleFile(state, *context.moduleStorage, file);
    }
}

int RequireBody(lua_State* state)
{
    if (!AllArgumentsAreText(state))
        return kIncorrectArgument;
    const int count = lua_gettop(state);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.emplace_back(lua_tostring(state, i));
    for (const std::string& name : names)
        LoadModule(state, name);
    // Unlike Lua's standard require, this hands no value back; modules have to publish their
    // contents as globals.
    return 0;
}

// Called as an __index handler, with the table at index 1 and the key at 2. A key that is neither
// string nor number is returned as its own value.
int ReadVariableBody(lua_State* state)
{
    const int type = lua_type(state, 2);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        lua_pushvalue(state, 2);
        return 1;
    }
    // lua_tostring changes a number on the stack into a string in place, so it is given a copy and
    // the original key stays intact.
    lua_pushvalue(state, 2);
    const std::string name = lua_tostring(state, -1);
    lua_pop(state, 1);
    Context& context = GetContext();
    if (context.variables != nullptr) {
        const auto found = context.variables->find(name);
        if (found != context.variables->end()) {
            // The stored 32 bits are read as signed, so 0xFFFFFFFF reaches the script as -1. A
            // known name with a null pointer reads as 0.
            const uint32_t bits = found->second != nullptr ? *found->second : 0;
            lua_pushnumber(state, static_cast<lua_Number>(static_cast<int32_t>(bits)));
            return 1;
        }
    }
    // An unknown name is no error: it reads as 0 and is noted in newNames, where repeated reads
    // leave a single entry.
    context.newNames.insert(name);
    lua_pushnumber(state, 0);
    return 1;
}

} // namespace

Context& GetContext()
{
    static Context context;
    return context;
}

int Print(lua_State* state)
{
    return Guarded<PrintBody>(state);
}

int PrintToLog(lua_State* state)
{
    return Guarded<PrintToLogBody>(state);
}

int Require(lua_State* state)
{
    return Guarded<RequireBody>(state);
}

int ReadVariable(lua_State* state)
{
    return Guarded<ReadVariableBody>(state);
}

std::string ToCRLF(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    char previous = '\0';
    for (const char c : text) {
        // Adds a carriage return just where one is missing: "a\nb\r\n" becomes "a\r\nb\r\n". Text
        // already converted passes through unchanged.
        if (c == '\n' && previous != '\r')
            result += '\r';
        result += c;
        previous = c;
    }
    return result;
}

} // namespace LuaRun
