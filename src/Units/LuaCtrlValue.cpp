/*
 * Feeds one tuning parameter into a Lua state: Update reads the value once, writes it to a script
 * global and, if the flag is set, passes the same number to a script function. RunFunction runs
 * that function through RunInFreshCoroutine and logs failures instead of passing them on. Both
 * methods note the stack height on entry and answer for it on exit.
 */
#include "Units/LuaCtrlValue.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Units/LuaStack.h"
#include "Units/ScriptCoroutine.h"

LuaCtrlValue::LuaCtrlValue(const std::string& globalName, const std::string& scriptName,
                           const std::string& functionName, bool runFunction, TuningControl* tuning)
    : m_GlobalName(globalName), m_CtrlName(kTuningPrefix + scriptName), m_FunctionName(functionName),
      m_bRunFunction(runFunction), m_pTuning(tuning), m_CoroutineName(functionName + "_coroutine")
{
}

void LuaCtrlValue::Update(lua_State* state)
{
    if (m_pTuning == nullptr)
        return;
    const int entry = lua_gettop(state);
    const float value = *m_pTuning->GetValuePtr(m_CtrlName);
    // Raw: a metatable the script gave the globals cannot raise an error out here.
    lua_pushstring(state, m_GlobalName.c_str());
    lua_pushnumber(state, value);
    // Pops both the name and the number, so the stack is back at its entry height. The global is
    // already new when the function below reads it.
    lua_rawset(state, LUA_GLOBALSINDEX);
    if (m_bRunFunction)
        RunFunction(state, value);
    CheckStackSize(state, "LuaCtrlValue::Update", entry);
}

void LuaCtrlValue::RunFunction(lua_State* state, float value)
{
    const int entry = lua_gettop(state);
    const ScriptFunctionCall call{nullptr, m_FunctionName.c_str(), m_CoroutineName.c_str(), false, false};
    lua_pushnumber(state, value);
    std::string_view error;
    switch (RunInFreshCoroutine(state, call, 1, error)) {
    case ECoroutineOutcome::CallFailed:
        LogPrintf("LUA: %.*s\n", static_cast<int>(error.size()), error.data());
        break;
    case ECoroutineOutcome::ScriptFailed:
        LogPrintf("Error while updating ctrl values (coroutine %s).\n", m_CoroutineName.c_str());
        LogPrintf("LUA: %.*s\n", static_cast<int>(error.size()), error.data());
        break;
    case ECoroutineOutcome::Finished:
    // A function the scripts do not define is no error and is not logged.
    case ECoroutineOutcome::NotDefined:
        break;
    }
    // Drops whatever the call left behind, so the height check in Update holds after every
    // outcome.
    lua_settop(state, entry);
}
