// How the host starts a script function: in a fresh coroutine of the coroutine library,
// stored as a global, resumed once. Everything that touches script values runs under
// lua_pcall, so a script that replaced the globals involved (or gave them metatables)
// gets a logged error, never an unprotected one that would end the program.
#pragma once

#include <lua.hpp>

#include <string_view>

struct ScriptFunctionCall {
    // The global whose field is the function ("Proxy"); null when the function is
    // itself a global.
    const char* owner;
    const char* function;
    // The global that receives the coroutine.
    const char* coroutineGlobal;
    // The owner goes to the function as its first argument (the method's self).
    bool passOwner;
    // A missing function (nil) runs nothing and is no error.
    bool optional;
};

enum class ECoroutineOutcome {
    // The function ran to its end or yielded.
    Finished,
    // Optional and not defined.
    NotDefined,
    // Making or resuming the coroutine failed (the function was missing, the coroutine
    // library was replaced, ...).
    CallFailed,
    // The function raised an error.
    ScriptFailed,
};

// The `argumentCount` values on top of the stack follow the owner as arguments and are
// consumed. The error text of a failure stays on the stack, which the caller sets back
// to the height it noted.
ECoroutineOutcome RunInFreshCoroutine(lua_State* state, const ScriptFunctionCall& call, int argumentCount,
                                      std::string_view& errorText);
