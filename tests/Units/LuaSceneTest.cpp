// The scene view "lua_Scene": handles by name and their ownership, name lists, copies of
// a unit's hierarchy.
#include "SceneScriptFixture.h"
#include "Units/lua_GeomObject.h"
#include "Units/lua_Scene.h"
#include "UnitsTestSupport.h"

#include <string>

namespace {

using UnitsTest::LogMark;
using UnitsTest::SceneScriptFixture;

// Gives each test the scene's main view twice: as the Lua global S, for the scripts, and as the
// native pointer view, for checks on the handle list. DeleteScene and CloseState delete the views,
// so the tests don't touch view after either call.
class LuaSceneTest : public SceneScriptFixture {
protected:
    void SetUp() override
    {
        // The base goes first because Run, proxy and the scene come from it. A fatal failure
        // anywhere in SetUp makes gtest skip the test body, so the tests can use S and view
        // unchecked.
        SceneScriptFixture::SetUp();
        ASSERT_EQ(Run("S = Proxy:GetScene()"), "");
        view = proxy->GetMainSceneView();
        ASSERT_NE(view, nullptr);
    }

    // The geometry handle the global of that name holds, told to log its deletion.
    void LogDeletionOfGeometryHandle(const char* name)
    {
        // The name must already hold a geometry handle, because Check accepts only that class. The
        // pop takes the pushed global off again, so the stack height is the same after the call.
        lua_getglobal(state, name);
        LuaBinding<lua_GeomObject>::Check(state, -1)->SetOutputDebugInfo(true);
        lua_pop(state, 1);
    }

    lua_Scene* view = nullptr;
};

TEST_F(LuaSceneTest, OneHandlePerNameAndTheGeometryHandleWins)
{
    // The second call returns the same Lua value, and the view also stores it in a global named
    // after the object. Door01 and Lamp make the count 2.
    ASSERT_EQ(Run("local a = S:GetObject('Door01'); local b = S:GetObject('Door01')\n"
                  "assert(rawequal(a, b) and rawequal(Door01, a))\n"
                  "local lamp = S:GetObject('Lamp'); assert(lamp:GetName() == 'Lamp')"),
              "");
    EXPECT_EQ(view->GetLuaObjectCount(), 2u);

    // With the geometry handle made first, GetObject hands that one back instead of making a plain
    // handle, so Twin adds one entry and not two.
    ASSERT_EQ(Run("local g = S:GetGeomObject('Twin'); assert(rawequal(S:GetObject('Twin'), g))"), "");
    EXPECT_EQ(view->GetLuaObjectCount(), 3u);

    const LogMark log;
    // The other order: a plain Door01 handle already exists. The geometry handle is added beside
    // it, which makes 4 entries, and takes over both the global and later GetObject calls.
    ASSERT_EQ(Run("local g = S:GetGeomObject('Door01')\n"
                  "assert(tostring(g):find('lua_GeomObject') and rawequal(Door01, g))\n"
                  "assert(rawequal(S:GetObject('Door01'), g))"),
              "");
    EXPECT_EQ(log.NewMessages(), "Warning. There is object and GeomObject in scene with name \"Door01\"\n");
    EXPECT_EQ(view->GetLuaObjectCount(), 4u);
    EXPECT_TRUE(view->HasLuaObjectNamed("Door01"));
    EXPECT_TRUE(view->HasLuaObjectFor(Find("Twin")));

    const LogMark missing;
    // Lamp exists but is no geometry, and its plain handle was made above. The warning about that
    // handle therefore comes out before the failed lookup, which gives two lines for Lamp and one
    // for Nowhere.
    EXPECT_EQ(Run("assert(S:GetObject('Nowhere') == nil and S:GetGeomObject('Lamp') == nil)"), "");
    EXPECT_EQ(missing.NewMessages(),
              "Error in function Scene:GetObject() no object with name \"Nowhere\"\n"
              "Warning. There is object and GeomObject in scene with name \"Lamp\"\n"
              "Error in function Scene:GetGeomObject() no object with name \"Lamp\"\n");
}

// The view deletes each handle it made exactly once, whatever the script did with the
// globals; the collector deletes none of them.
TEST_F(LuaSceneTest, HandlesAreDeletedOnceByTheirView)
{
    ASSERT_EQ(Run("S:GetObject('Door01'):OutputDebugInfo(true); S:GetGeomObject('Door01')"), "");
    LogDeletionOfGeometryHandle("Door01");
    // Clearing the global drops the script's own reference to Child. Lua finalizes a userdata in
    // one collection and frees it in a later one, hence two full collections.
    ASSERT_EQ(Run("S:GetObject('Child'):OutputDebugInfo(true); Child = nil\n"
                  "collectgarbage('collect'); collectgarbage('collect')"),
              "");
    // The plain and the geometry handle of Door01 and the one of Child.
    EXPECT_EQ(view->GetLuaObjectCount(), 3u);
    EXPECT_EQ(Run("assert(S:GetObject('Child'):GetName() == 'Child')"), "")
        << "the collector took a listed handle";

    // Marked after the setup, so that only lines written from the deletion on are counted.
    const LogMark log;
    proxy->DeleteScene();
    // " - " ends the time stamp, so the one-tab line is told from the two-tab one.
    EXPECT_EQ(log.Count(" - \tLuaObject \"Door01\" deleted.\n"), 1u);
    // The geometry handle logs two lines, this one and the two-tab line below. A plain handle logs
    // one.
    EXPECT_EQ(log.Count(" - \tLuaGeomObject \"Door01\" deleted.\n"), 1u);
    EXPECT_EQ(log.Count(" - \t\tLuaObject \"Door01\" deleted.\n"), 1u);
    EXPECT_EQ(log.Count(" - \tLuaObject \"Child\" deleted.\n"), 1u);
    // What scripts kept in globals has no metatable any more, so a method call through an old
    // handle ends in a Lua error and does not reach a deleted object.
    EXPECT_EQ(Run("assert(getmetatable(Door01) == nil and getmetatable(MainScene) == nil)"), "");
    // Closing the state finalizes all userdata left in it. The four handle lines above plus the
    // proxy's line make 5, so a handle deleted a second time would show here.
    CloseState();
    // Nothing more than the proxy's own line.
    EXPECT_EQ(log.Count("deleted.\n"), 5u) << log.NewMessages();
}

TEST_F(LuaSceneTest, ClosingTheStateDeletesTheViewsAndHandles)
{
    // The same scene gets a second view. Door01 is listed in the main view and Twin in the second,
    // so the close has to clear the handles of both.
    proxy->AddScene(scene.get(), "Second");
    ASSERT_EQ(Run("S:GetObject('Door01'):OutputDebugInfo(true); "
                  "Proxy:GetSceneByName('Second'):GetGeomObject('Twin')"),
              "");
    LogDeletionOfGeometryHandle("Twin");
    const LogMark log;
    CloseState();
    EXPECT_EQ(log.Count(" - \tLuaObject \"Door01\" deleted.\n"), 1u);
    EXPECT_EQ(log.Count(" - \tLuaGeomObject \"Twin\" deleted.\n"), 1u);
    EXPECT_EQ(log.Count("Lua proxy deleted.\n"), 1u);
}

TEST_F(LuaSceneTest, NameListsMatchWholeNames)
{
    struct Case {
        const char* method;
        const char* pattern;
        const char* names;
    };
    // A backslash is escaped once for C++ and once for Lua, so the first pattern arrives as
    // Door\d\d. The two [CL].* rows differ because Cam and Lamp are not geometry.
    const Case cases[] = {
        {"FillTableWithObjectNames", "Door\\\\d\\\\d", "Door01"},
        {"FillTableWithObjectNames", "Unit_.*", "Unit_Bip01 Unit_Dummy01"},
        {"FillTableWithGeomObjectNames", "[CL].*", "Child"},
        {"FillTableWithObjectNames", "[CL].*", "Cam Child Lamp"},
        {"FillTableWithObjectNames", "(", ""},
    };
    for (const Case& test : cases) {
        // The table starts filled, to show that names are written from index 1 and not appended.
        // With three matches t becomes Cam, Child, Lamp, keep, and joining up to N = 3 leaves out
        // the old value. With N = 0 the joined text is empty.
        const std::string call = std::string("local t = {'keep', 'keep', 'keep', 'keep'}; N = S:") +
                                 test.method + "(t, '" + test.pattern + "'); L = table.concat(t, ' ', 1, N)";
        ASSERT_EQ(Run(call), "") << call;
        EXPECT_EQ(Text("L"), test.names) << call;
    }
    EXPECT_EQ(Number("S:FillTableWithObjectNames({}, '.*')"), static_cast<double>(scene->GetObjectCount()));

    const LogMark log;
    // A pattern that is no valid expression gives a count of 0 and a log line, not a Lua error.
    EXPECT_EQ(Run("N = S:FillTableWithObjectNames({}, '('); assert(N == 0)"), "");
    EXPECT_NE(log.NewMessages().find("\"(\""), std::string::npos)
        << "the pattern is named: " << log.NewMessages();
}

TEST_F(LuaSceneTest, NameListsRefuseBadArguments)
{
    const LogMark log;
    // select('#') counts the returned values: a refused call returns nothing at all, not even nil.
    EXPECT_EQ(Run("assert(select('#', S:FillTableWithObjectNames({}, 'x', 'Door.*')) == 0)\n"
                  "assert(select('#', S:FillTableWithGeomObjectNames({}, {})) == 0)"),
              "");
    EXPECT_EQ(log.NewMessages(),
              "Error at function CUnit::FillTableWithObjects invalid parameter count.\n"
              "Error at function Scene::FillTableWithGeomObjectNames bad parameter 1, expected string.\n");
}

TEST_F(LuaSceneTest, CloneUnitObjectCopiesTheUnitsHierarchy)
{
    // The suffix goes to the end of Body but behind the unit's prefix in the other names:
    // Unit_Bip01 becomes Unit_2_Bip01. The script gets the name of the copied body.
    EXPECT_EQ(Text("S:CloneUnitObject('Body', '_2')"), "Body_2");
    GeomObject* body = scene->GetGeomObject("Body_2");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(scene->GetGeomObject("Unit_2_Bip01"), nullptr);
    ASSERT_NE(scene->GetGeomObject("Unit_2_Dummy01"), nullptr);
    // The parents must be nodes of the copy. A link back to Unit_Dummy01 would tie the copy to the
    // unit it was made from.
    EXPECT_EQ(body->GetParent(), scene->GetGeomObject("Unit_2_Dummy01"));
    EXPECT_EQ(scene->GetGeomObject("Unit_2_Bip01")->GetParent(), scene->GetGeomObject("Unit_2_Dummy01"));
    EXPECT_EQ(scene->GetGeomObject("Unit_2_Dummy01")->GetParent(), scene->GetRoot());

    const LogMark log;
    EXPECT_EQ(Run("assert(S:CloneUnitObject('Nobody', '_3') == nil)"), "");
    EXPECT_EQ(log.NewMessages(),
              "Error at function Scene::CloneUnitObject. Failed to find unit object Nobody in scene.\n");
}

TEST_F(LuaSceneTest, HasObjectTakesNumbersAsNames)
{
    // The number 5 is accepted and looked up as the name "5", which is false only until an object
    // of that name is added.
    EXPECT_EQ(Run("assert(S:HasObject('Lamp') and not S:HasObject(5))"), "");
    scene->AddObject(new GeomObject("5"));
    EXPECT_EQ(Run("assert(S:HasObject(5))"), "");
}

} // namespace
