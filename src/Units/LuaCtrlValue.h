// A tuning parameter under "LuaVariables." bound to a scene-script global and,
// optionally, to a script function that runs with the value (in a fresh coroutine)
// whenever the value is refreshed.
#pragma once

#include <lua.hpp>

#include <string>

class TuningControl;

class LuaCtrlValue {
public:
    static constexpr const char* kTuningPrefix = "LuaVariables.";

    // `scriptName` is the parameter's name below "LuaVariables.".
    LuaCtrlValue(const std::string& globalName, const std::string& scriptName,
                 const std::string& functionName, bool runFunction, TuningControl* tuning);

    // The global = the parameter's value (the parameter is made with 0 when absent);
    // then the function, when asked for, runs with the value.
    void Update(lua_State* state);

    const std::string& GetGlobalName() const { return m_GlobalName; }
    const std::string& GetCtrlName() const { return m_CtrlName; }
    const std::string& GetFunctionName() const { return m_FunctionName; }
    bool GetRunFunction() const { return m_bRunFunction; }

private:
    void RunFunction(lua_State* state, float value);

    std::string m_GlobalName;
    std::string m_CtrlName;
    std::string m_FunctionName;
    bool m_bRunFunction;
    TuningControl* m_pTuning;
    // The global that receives the function's coroutine: the function's name + "_coroutine".
    std::string m_CoroutineName;
};
