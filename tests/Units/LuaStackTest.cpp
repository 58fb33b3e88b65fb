/*
 * Checks the helpers that move values from the Lua stack and from globals into C++ variables, and
 * the check of the stack's height. Each test pushes values into a fresh state, then looks at the
 * result, the variable and the height left behind. The rule throughout is that a converted value
 * is popped and a refused one stays, so after a failure the caller still has a value to remove.
 */
#include "LuaTestState.h"
#include "UnitsTestSupport.h"

using namespace UnitsTest;

namespace {

TEST(LuaStack, PopNumberTakesNumbersAndNumericStrings)
{
    LuaTestState lua;
    lua_State* L = lua.Get();
    float value = -1;
    lua_pushstring(L, "12");
    ASSERT_TRUE(PopNumber(L, value));
    EXPECT_EQ(value, 12.0f);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_FALSE(PopNumber(L, value));

    lua_pushnumber(L, 0.1);
    ASSERT_TRUE(PopNumber(L, value));
    // Lua holds 0.1 as a double; narrowing it gives exactly the float literal.
    EXPECT_EQ(value, 0.1f);

    lua_pushstring(L, "twelve");
    EXPECT_FALSE(PopNumber(L, value));
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST(LuaStack, PopBooleanTakesOnlyBooleans)
{
    LuaTestState lua;
    lua_State* L = lua.Get();
    bool value = true;
    lua_pushnil(L);
    EXPECT_FALSE(PopBoolean(L, value));
    EXPECT_TRUE(lua_isnil(L, -1));
    // Zero is not read as false: the number stays above the nil, and value keeps its true.
    lua_pushnumber(L, 0);
    EXPECT_FALSE(PopBoolean(L, value));
    EXPECT_EQ(lua_tonumber(L, -1), 0);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_TRUE(value);

    lua_pushboolean(L, 0);
    ASSERT_TRUE(PopBoolean(L, value));
    EXPECT_FALSE(value);
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
    EXPECT_FALSE(PopBoolean(L, value));
}

TEST(LuaStack, PopStringTakesStringsAndNumbersAtItsIndex)
{
    LuaTestState lua;
    lua_State* L = lua.Get();
    std::string text;
    EXPECT_FALSE(PopString(L, -1, text));
    lua_pushnumber(L, 5);
    lua_newtable(L);
    // Pushed with its length, so the zero byte in the middle has to survive the copy.
    lua_pushlstring(L, "a\0b", 3);
    ASSERT_TRUE(PopString(L, -1, text));
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_FALSE(PopString(L, -1, text));
    // Index 1 lies below the table. Only that slot is removed, and the table moves down from 2 to
    // 1.
    ASSERT_TRUE(PopString(L, 1, text));
    EXPECT_EQ(text, "5");
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_istable(L, 1));
}

TEST(LuaStack, GlobalsOfTheWrongKindStayOnTheStack)
{
    LuaTestState lua;
    lua_State* L = lua.Get();
    ASSERT_EQ(lua.Run("name = 'moth' speed = '2.5' flying = true"), "");
    std::string name;
    float speed = 0;
    bool flying = false;
    EXPECT_TRUE(GetGlobalString(L, "name", name));
    EXPECT_TRUE(GetGlobalNumber(L, "speed", speed));
    EXPECT_TRUE(GetGlobalBoolean(L, "flying", flying));
    EXPECT_EQ(name, "moth");
    EXPECT_EQ(speed, 2.5f);
    EXPECT_TRUE(flying);
    EXPECT_EQ(lua_gettop(L), 0);

    EXPECT_FALSE(GetGlobalNumber(L, "name", speed));
    EXPECT_FALSE(GetGlobalBoolean(L, "missing", flying));
    EXPECT_FALSE(GetGlobalString(L, "flying", name));
    // Three refused globals are left in call order: the string, the nil of the missing name and
    // the boolean.
    EXPECT_EQ(lua_gettop(L), 3);
    EXPECT_TRUE(lua_isstring(L, 1));
    EXPECT_TRUE(lua_isnil(L, 2));
    EXPECT_TRUE(lua_isboolean(L, 3));
}

TEST(LuaStack, OlderStackCheckNamesBothHeights)
{
    LuaTestState lua;
    lua_State* L = lua.Get();
    lua_pushnil(L);
    LogMark mark;
    // One value is on the stack and 1 is expected, so both checks stay silent.
    EXPECT_TRUE(
        CheckStackSizeBeforeAfter(L, "ERROR: Function AnimationController:Start stack size error. \n", 1));
    EXPECT_TRUE(CheckStackSize(L, "lua_Object::RotateX", 1));
    EXPECT_EQ(mark.NewText(), "");
    // The last argument is the height before the call: 3 against the actual 1 fails and logs both
    // numbers.
    EXPECT_FALSE(
        CheckStackSizeBeforeAfter(L, "ERROR: Function AnimationController:Start stack size error. \n", 3));
    EXPECT_EQ(mark.Count("ERROR: Function AnimationController:Start stack size error. \n"), 1u);
    EXPECT_EQ(mark.Count("       Stack size before 3 after 1\n"), 1u);
}

} // namespace
