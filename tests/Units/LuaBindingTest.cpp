/*
 * Exercises LuaBinding, which exposes C++ classes to Lua, from both sides: scripts run as text and
 * direct calls on the Lua stack. The fixture registers three probe classes in a new state for each
 * test, and static counters in those classes tell how often objects were built and destroyed. Much
 * of the checking is about ownership: the collector deletes what scripts make, while pushed or
 * adopted objects stay the program's until it detaches and deletes them. Closing the state is the
 * last collection, so final counts are read after it.
 */
#include "LuaTestState.h"
#include "UnitsTestSupport.h"

using namespace UnitsTest;

namespace {

class LuaBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LuaBinding<Probe>::Register(L());
        LuaBinding<Other>::Register(L());
        LuaBinding<Recorder>::Register(L());
        // The counter is static and outlives each test, so it has to start from zero here for the
        // absolute counts below to hold.
        Probe::destroyed = 0;
    }

    lua_State* L() const { return lua.Get(); }
    // Runs the chunk and expects it to succeed.
    void Ok(const std::string& code) { EXPECT_EQ(lua.Run(code), "") << code; }
    // Run answers an empty string on success, so a false expression and one that raises an error
    // both give false.
    bool True(const std::string& expression) { return lua.Run("assert(" + expression + ")").empty(); }

    LuaTestState lua;
};

TEST_F(LuaBindingTest, RegisterLeavesTheStackAsItWas)
{
    LuaTestState fresh;
    // The 7 is a marker: after Register it must still be the one value on the stack, at index 1.
    lua_pushinteger(fresh.Get(), 7);
    LuaBinding<Probe>::Register(fresh.Get());
    EXPECT_EQ(lua_gettop(fresh.Get()), 1);
    EXPECT_EQ(lua_tointeger(fresh.Get(), 1), 7);
    // The methods reference follows the state registered last.
    LuaBinding<Probe>::Register(L());
}

TEST_F(LuaBindingTest, CallingTheClassAndNewConstruct)
{
    struct Case {
        const char* call;
        int arguments;
        double first;
    };
    // A dot call of "new" loses its first argument to the method table's removal.
    for (const Case c :
         {Case{"Recorder(5, 6)", 2, 5}, Case{"Recorder:new(5, 6)", 2, 5}, Case{"Recorder.new(5, 6)", 1, 6}}) {
        SCOPED_TRACE(c.call);
        // -1 can't be a real count, so a call that never reaches the constructor can't pass on the
        // numbers of the case before.
        Recorder::lastArgumentCount = -1;
        Ok(std::string("local r = ") + c.call + " assert(type(r) == 'userdata')");
        EXPECT_EQ(Recorder::lastArgumentCount, c.arguments);
        EXPECT_EQ(Recorder::lastFirstArgument, c.first);
    }
    EXPECT_TRUE(True("type(Probe()) == 'userdata' and type(Probe:new()) == 'userdata'"));
}

TEST_F(LuaBindingTest, FieldsBelongToOneObjectAndMethodsWin)
{
    // GetName is also a method, so storing 5 under that name tests which of the two a lookup finds
    // first.
    Ok("a = Probe() b = Probe()"
       " a.f = function() return 7 end"
       " a.x = 1"
       " a.GetName = 5");
    EXPECT_TRUE(True("a.f() == 7"));
    EXPECT_TRUE(True("a.x == 1 and b.x == nil and b.f == nil"));
    EXPECT_TRUE(True("a:GetName() == 'probe' and type(a.GetName) == 'function'"));
    // The stored 5 is in the object's own fields; the method table is untouched.
    EXPECT_TRUE(True("rawget(Probe, 'x') == nil and rawget(Probe, 'f') == nil"));
    // A function stored in the class global is a method of every object.
    Ok("function Probe:Twice() return 2 end");
    EXPECT_TRUE(True("a:Twice() == 2 and b:Twice() == 2"));
}

TEST_F(LuaBindingTest, MetatableShowsTheMethodTableAndPrintingTheClass)
{
    EXPECT_TRUE(True("getmetatable(Probe()) == Probe"));
    Ok("printed = tostring(Probe())");
    lua_getglobal(L(), "printed");
    const std::string printed = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(printed.rfind("Probe (", 0), 0u) << printed;
    EXPECT_EQ(printed.back(), ')');
    // Being longer than the empty form proves that something stands between the parentheses.
    EXPECT_GT(printed.size(), std::string("Probe ()").size());

    // The text in parentheses is the object's address.
    ASSERT_NE(LuaBinding<Probe>::Create(L()), nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Probe (%p)",
                  static_cast<void*>(LuaBinding<Probe>::Check(L(), -1)));
    // This pops the userdata, so the address had to be read through Check before it.
    lua_setglobal(L(), "made");
    Ok("printed = tostring(made)");
    lua_getglobal(L(), "printed");
    EXPECT_EQ(std::string(lua_tostring(L(), -1)), expected);
    lua_settop(L(), 0);
}

TEST_F(LuaBindingTest, WrongReceiversRaiseTheArgumentError)
{
    struct Case {
        const char* code;
        const char* error;
    };
    // The dot call passes no receiver at all; the other two pass one of the wrong kind, a userdata
    // of another class and a plain table.
    for (const Case c : {Case{"local o = Probe() o.GetName()", "Probe expected, got no value"},
                         Case{"Probe.GetName(Other())", "Probe expected, got userdata"},
                         Case{"Probe.GetName({})", "Probe expected, got table"}}) {
        SCOPED_TRACE(c.code);
        const std::string error = lua.Run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(LuaBindingTest, LuaErrorInAMethodDestroysItsLocals)
{
    // The witness counter isn't reset by SetUp, so the test compares with its value at the start.
    const int witnessed = DestructionWitness::destroyed;
    const std::string error = lua.Run("Probe():TakeOther(Probe())");
    EXPECT_NE(error.find("Other expected, got userdata"), std::string::npos) << error;
    // The error leaves the method early, yet its local must be destroyed exactly once; a jump that
    // skipped C++ destructors would leave the count unchanged.
    EXPECT_EQ(DestructionWitness::destroyed, witnessed + 1);
    // With the right class the method runs to its end.
    EXPECT_TRUE(True("#Probe():TakeOther(Other()) == 100"));
    EXPECT_EQ(DestructionWitness::destroyed, witnessed + 2);
}

TEST_F(LuaBindingTest, NativeExceptionBecomesALuaError)
{
    const std::string error = lua.Run("Probe():Fail()");
    EXPECT_NE(error.find("native failure"), std::string::npos) << error;
    // The state must remain usable after the exception has been turned into an error.
    EXPECT_TRUE(True("Probe():GetName() == 'probe'"));
}

TEST_F(LuaBindingTest, StackSizeErrorIsLoggedAndTheCallGoesOn)
{
    LogMark mark;
    EXPECT_TRUE(True("Probe():ExtraValue() == 2"));
    // ExtraValue leaves two values where one is declared. That is only logged, and the script
    // still gets the 2 from the top of the stack.
    EXPECT_EQ(mark.Count("Error: Stack size error at function \"Probe::ExtraValue\".\n"), 1u);
    EXPECT_EQ(mark.Count("       Correct stack size: 1, current size: 2.\n"), 1u);
}

TEST_F(LuaBindingTest, ScriptMadeObjectIsDeletedOnceByTheCollector)
{
    Ok("local o = Probe() o = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Probe::destroyed, 1);
    Ok("kept = Probe()");
    // "kept" is still reachable through its global, so only closing the state collects it,
    // bringing the count from 1 to 2.
    lua.Close();
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST_F(LuaBindingTest, ProgramOwnedObjectOutlivesItsGlobalUntilDetached)
{
    auto owned = std::make_unique<Probe>();
    // The reference keeps the userdata alive in the registry after the script has dropped its
    // global, which is what lets it be fetched again below.
    const int reference = LuaBinding<Probe>::Push(L(), owned.get());
    EXPECT_EQ(LuaBinding<Probe>::Check(L(), -1), owned.get());
    lua_setglobal(L(), "owned");
    EXPECT_TRUE(True("owned:GetName() == 'probe'"));
    Ok("owned = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Probe::destroyed, 0);

    Ok("again = Probe()");
    lua_rawgeti(L(), LUA_REGISTRYINDEX, reference);
    lua_setglobal(L(), "owned");
    // Detach comes before the delete, so that the userdata the script still holds never points at
    // a dead object.
    LuaBinding<Probe>::Detach(L(), reference);
    owned.reset();
    EXPECT_EQ(Probe::destroyed, 1);
    // The script still holds the userdata, which no longer reaches the object.
    EXPECT_FALSE(lua.Run("owned:GetName()").empty());
    Ok("owned = nil collectgarbage()");
    lua.Close();
    // One for the reset above and one for "again". A detached userdata that still deleted its
    // object would make it three.
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST_F(LuaBindingTest, AdoptedObjectIsTheProgramsToDelete)
{
    Probe* made = LuaBinding<Probe>::Create(L());
    ASSERT_NE(made, nullptr);
    const int reference = LuaBinding<Probe>::Adopt(L(), -1);
    EXPECT_NE(reference, LUA_NOREF);
    // With the stack emptied only the adoption's reference remains, and the collector must not
    // delete the object.
    lua_settop(L(), 0);
    Ok("collectgarbage() collectgarbage()");
    EXPECT_EQ(Probe::destroyed, 0);
    LuaBinding<Probe>::Detach(L(), reference);
    delete made;
    lua.Close();
    // Only the program's own delete counts; closing the state adds nothing.
    EXPECT_EQ(Probe::destroyed, 1);

    LuaTestState other;
    LuaBinding<Probe>::Register(other.Get());
    lua_pushinteger(other.Get(), 3);
    // A value that isn't a Probe can't be adopted and yields no reference.
    EXPECT_EQ(LuaBinding<Probe>::Adopt(other.Get(), -1), LUA_NOREF);
}

TEST_F(LuaBindingTest, ProgramSideCreation)
{
    lua_pushinteger(L(), 1);
    Probe* made = LuaBinding<Probe>::Create(L());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(lua_gettop(L()), 2);
    EXPECT_EQ(LuaBinding<Probe>::Check(L(), -1), made);
    // Drops the new object but keeps the marker 1, so the stack height to return to is 1 in each
    // case below.
    lua_settop(L(), 1);

    struct Case {
        const char* replacement;
        const char* reason;
    };
    // Create goes through the global the script can replace, so each case breaks it differently:
    // not callable, a result of the wrong type, an object of the wrong class, and an error raised
    // inside.
    for (const Case c : {Case{"Probe = 5", "attempt to call a number value"},
                         Case{"Probe = function() return 3 end", "Probe expected, got number"},
                         Case{"Probe = function() return Other() end", "Probe expected, got userdata"},
                         Case{"Probe = function() error('refused') end", "refused"}}) {
        SCOPED_TRACE(c.replacement);
        Ok(c.replacement);
        LogMark mark;
        EXPECT_EQ(LuaBinding<Probe>::Create(L()), nullptr);
        // A failed Create must take its error value off the stack again.
        EXPECT_EQ(lua_gettop(L()), 1);
        const std::string log = mark.NewText();
        EXPECT_NE(log.find("Error: can't create script object of class \"Probe\": "), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

} // namespace
