// The unit scene with scripting: the scene classes and the unit classes registered in the
// fixture's state, the proxy on the unit scene, the manager as the global "Manager" (the
// host's, pushed through the binding) and a "Vector" table for position results. The
// manager goes before the state closes, and the state before the scene, as a host does.
#pragma once

#include "Units/UnitSceneFixture.h"

#include "Units/LuaBinding.h"
#include "Units/SceneScriptState.h"
#include "Units/UnitScriptClasses.h"
#include "Units/lua_Proxy.h"

#include <string>

namespace UnitsTest {

class UnitScriptFixture : public UnitSceneFixture {
protected:
    void SetUp() override
    {
        UnitSceneFixture::SetUp();
        lua_State* state = lua.Get();
        lua_Proxy* proxy = RegisterLuaSceneClasses(state);
        ASSERT_NE(proxy, nullptr);
        proxy->SetMainScene(scene.get());
        RegisterUnitClasses(state);
        LuaBinding<UnitManager>::Push(state, manager.get());
        lua_setglobal(state, "Manager");
        ASSERT_EQ(Run("Vector = {}"), "");
    }

    void TearDown() override
    {
        manager.reset();
        lua.Close();
        UnitSceneFixture::TearDown();
    }

    std::string Run(const std::string& code) { return lua.Run(code); }
    std::string Text(const std::string& expression)
    {
        lua_State* state = lua.Get();
        const int top = lua_gettop(state);
        std::string value = "(error)";
        if (luaL_loadstring(state, ("return " + expression).c_str()) == 0 && lua_pcall(state, 0, 1, 0) == 0)
            value = Describe(state, -1);
        lua_settop(state, top);
        return value;
    }
    double Number(const std::string& expression)
    {
        lua_State* state = lua.Get();
        const int top = lua_gettop(state);
        EXPECT_EQ(luaL_loadstring(state, ("return " + expression).c_str()), 0);
        EXPECT_EQ(lua_pcall(state, 0, 1, 0), 0) << lua_tostring(state, -1);
        const double value = lua_tonumber(state, -1);
        lua_settop(state, top);
        return value;
    }
    // A value as a test reads it: nil, true, false, a number, or a string in quotes.
    static std::string Describe(lua_State* state, int index)
    {
        switch (lua_type(state, index)) {
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return lua_toboolean(state, index) ? "true" : "false";
        case LUA_TNUMBER:
            return std::to_string(lua_tonumber(state, index));
        case LUA_TSTRING:
            return std::string("\"") + lua_tostring(state, index) + "\"";
        default:
            return luaL_typename(state, index);
        }
    }

    // Adds the unit on DummyN and BodyN named `name` from script, with the AI function.
    CUnit* AddScriptUnit(int index, const std::string& name, const std::string& aiFunction)
    {
        const std::string number = std::to_string(index);
        const std::string error = Run("Manager:AddUnit('Dummy" + number + "', 'Body" + number + "', '" +
                                      name + "', '" + aiFunction + "')");
        EXPECT_EQ(error, "");
        return manager->FindUnit(name);
    }
};

} // namespace UnitsTest
