// A fresh Lua state with the standard libraries for one test, and the classes the
// binding tests register in it.
#pragma once

#include "Units/LuaBinding.h"
#include "Units/LuaStack.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <stdexcept>
#include <string>

namespace UnitsTest {

class LuaTestState {
public:
    LuaTestState() : m_State(luaL_newstate()) { luaL_openlibs(m_State); }
    ~LuaTestState() { Close(); }
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    lua_State* Get() const { return m_State; }
    void Close()
    {
        if (m_State != nullptr)
            lua_close(m_State);
        m_State = nullptr;
    }
    // Runs the chunk; the error text, or empty when it ran.
    std::string Run(const std::string& code)
    {
        const int top = lua_gettop(m_State);
        std::string error;
        if (luaL_loadstring(m_State, code.c_str()) != 0 || lua_pcall(m_State, 0, 0, 0) != 0)
            error = lua_tostring(m_State, -1);
        lua_settop(m_State, top);
        return error;
    }

private:
    lua_State* m_State;
};

// Counts its destructions; the test classes hold one in their methods to show that a
// Lua error unwinding through a method destroys its locals.
struct DestructionWitness {
    static inline int destroyed = 0;
    ~DestructionWitness() { ++destroyed; }
};

class Other {
public:
    static const char className[];
    static const LuaBinding<Other>::MethodEntry methods[];
};

class Probe {
public:
    static const char className[];
    static const LuaBinding<Probe>::MethodEntry methods[];
    static inline int destroyed = 0;

    ~Probe() { ++destroyed; }

    int GetName(lua_State* state)
    {
        lua_pushstring(state, "probe");
        return 1;
    }
    // Leaves one value too many and checks its stack.
    int ExtraValue(lua_State* state)
    {
        const int height = lua_gettop(state);
        lua_pushnumber(state, 1);
        lua_pushnumber(state, 2);
        CheckStackSize(state, "Probe::ExtraValue", height + 1);
        return 1;
    }
    int TakeOther(lua_State* state)
    {
        DestructionWitness witness;
        const std::string held(100, 'x');
        LuaBinding<Other>::Check(state, -1);
        lua_pushstring(state, held.c_str());
        return 1;
    }
    int Fail(lua_State*) { throw std::runtime_error("native failure"); }
};

// Constructed with the state, like the scene proxy: it notes what the constructor saw.
class Recorder {
public:
    static const char className[];
    static const LuaBinding<Recorder>::MethodEntry methods[];
    static inline int lastArgumentCount = -1;
    static inline double lastFirstArgument = 0;

    explicit Recorder(lua_State* state)
    {
        lastArgumentCount = lua_gettop(state);
        lastFirstArgument = lastArgumentCount > 0 ? lua_tonumber(state, 1) : 0;
    }
};

inline const char Other::className[] = "Other";
inline const LuaBinding<Other>::MethodEntry Other::methods[] = {{nullptr, nullptr}};
inline const char Probe::className[] = "Probe";
inline const LuaBinding<Probe>::MethodEntry Probe::methods[] = {{"GetName", &Probe::GetName},
                                                                {"ExtraValue", &Probe::ExtraValue},
                                                                {"TakeOther", &Probe::TakeOther},
                                                                {"Fail", &Probe::Fail},
                                                                {nullptr, nullptr}};
inline const char Recorder::className[] = "Recorder";
inline const LuaBinding<Recorder>::MethodEntry Recorder::methods[] = {{nullptr, nullptr}};

} // namespace UnitsTest
