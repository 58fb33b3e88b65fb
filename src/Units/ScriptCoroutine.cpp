/*
 * Starts a script function and reports how it went. RunInFreshCoroutine puts CreateAndResume and
 * the call record beneath the caller's arguments and runs them protected; CreateAndResume looks up
 * the function, wraps it in a coroutine, stores that globally and resumes it. The number and kind
 * of values coming back decide the outcome.
 */
#include "Units/ScriptCoroutine.h"

namespace {

// Stack positions of the protected body's fixed arguments.
enum : int { kCallRecord = 1, kFirstArgument = 2 };

void PushCoroutineFunction(lua_State* state, const char* name)
{
    lua_getglobal(state, "coroutine");
    lua_getfield(state, -1, name);
    lua_remove(state, -2);
}

// (call record as light userdata, arguments...) -> what resume answered; nothing when
// an optional function is not defined.
int CreateAndResume(lua_State* state)
{
    const auto& call = *static_cast<const ScriptFunctionCall*>(lua_touserdata(state, kCallRecord));
    const int argumentCount = lua_gettop(state) - kCallRecord;
    if (call.owner != nullptr) {
        lua_getglobal(state, call.owner);
        lua_getfield(state, -1, call.function);
        lua_remove(state, -2);
    } else {
        lua_getglobal(state, call.function);
    }
    // Returning no values is a clear signal, because coroutine.resume answers at least a boolean.
    if (call.optional && lua_isnil(state, -1))
        return 0;
    PushCoroutineFunction(state, "create");
    // The create function was pushed last but must lie below its argument.
    lua_insert(state, -2);
    lua_call(state, 1, 1);
    lua_setglobal(state, call.coroutineGlobal);

    const int base = lua_gettop(state);
    PushCoroutineFunction(state, "resume");
    lua_getglobal(state, call.coroutineGlobal);
    if (call.passOwner)
        lua_getglobal(state, call.owner);
    for (int i = 0; i < argumentCount; ++i)
        lua_pushvalue(state, kFirstArgument + i);
    // Resume itself is not an argument, hence the 1. With an owner and two arguments, five values
    // lie above base and four are passed.
    lua_call(state, lua_gettop(state) - base - 1, LUA_MULTRET);
    return lua_gettop(state) - base;
}

// The view points into Lua's own string, so it is valid only while that value stays on the stack.
std::string_view ErrorText(lua_State* state, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return text != nullptr ? std::string_view(text, length)
                           : std::string_view("(error object is not a string)");
}

} // namespace

ECoroutineOutcome RunInFreshCoroutine(lua_State* state, const ScriptFunctionCall& call, int argumentCount,
                                      std::string_view& errorText)
{
    const int base = lua_gettop(state) - argumentCount;
    lua_pushcfunction(state, CreateAndResume);
    lua_pushlightuserdata(state, const_cast<ScriptFunctionCall*>(&call));
    // The function and its record go below the arguments.
    lua_insert(state, base + 1);
    // With arguments a and b the stack goes from a, b, function, record to record, a, b, function
    // and now to function, record, a, b.
    lua_insert(state, base + 1);
    if (lua_pcall(state, argumentCount + 1, LUA_MULTRET, 0) != 0) {
        errorText = ErrorText(state, -1);
        return ECoroutineOutcome::CallFailed;
    }
    const int results = lua_gettop(state) - base;
    if (results == 0)
        return ECoroutineOutcome::NotDefined;
    // resume answers false and the error text when the function raised one.
    if (results == 2 && lua_type(state, base + 1) == LUA_TBOOLEAN && lua_toboolean(state, base + 1) == 0) {
        errorText = ErrorText(state, base + 2);
        return ECoroutineOutcome::ScriptFailed;
    }
    // Resume puts true ahead of whatever the function returned or yielded, so a script that
    // returns false still ends up here. The results remain on the stack for the caller to remove.
    return ECoroutineOutcome::Finished;
}
