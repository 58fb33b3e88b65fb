// The scene-object handles "lua_Object" and "lua_GeomObject" driven from scripts.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Mesh.h"
#include "SceneScriptFixture.h"
#include "Units/lua_GeomObject.h"
#include "UnitsTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using UnitsTest::LogMark;
using UnitsTest::SceneScriptFixture;

// Room for float rounding in the matrix products and in the sines and cosines of the turns.
constexpr float kTolerance = 1e-4f;

// Walks the class's method table up to the row with a null name, which ends it. The names keep
// their table order, so a comparison also catches a row that has moved.
template <typename T> std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const auto* row = T::methods; row->name != nullptr; ++row)
        names.emplace_back(row->name);
    return names;
}

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    // The row and column are added to the failure text, since the two numbers alone wouldn't tell
    // which element differs.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual(row, column), expected(row, column), kTolerance) << row << ", " << column;
}

class LuaObjectTest : public SceneScriptFixture {
protected:
    // The base must run first, as it provides the state and the Proxy that this script uses. S is
    // a script global, so later Run calls in the same test can reach the scene through it. If the
    // assertion fails, the test body isn't run.
    void SetUp() override
    {
        SceneScriptFixture::SetUp();
        ASSERT_EQ(Run("S = Proxy:GetScene()"), "");
    }
};

// A plain TEST is enough, as the tables are static and need neither a scene nor a Lua state.
TEST(LuaObjectTables, MethodTablesAreTheScriptInterfaceInOrder)
{
    const std::vector<std::string> object = {"GetPosition",
                                             "SetPosition",
                                             "AddAnimation",
                                             "StartAnimation",
                                             "StopAnimation",
                                             "Link",
                                             "Unlink",
                                             "Clone",
                                             "GetName",
                                             "IsAnimationStarted",
                                             "StartUnblockedAnimation",
                                             "OutputDebugInfo",
                                             "SetBoundingBoxSize",
                                             "SetStartAnimationFromParent",
                                             "GetDistanceToUnit",
                                             "GetDistanceToCamera",
                                             "SetAnimationSpeed",
                                             "PrintHierarchyToLog",
                                             "SetMatrixFromObject",
                                             "SetMatrixFromObjectAbs",
                                             "RotateX",
                                             "RotateY",
                                             "RotateZ",
                                             "RotateParentZ",
                                             "SetScale",
                                             "GetEulerAngles",
                                             "GetParentName"};
    // The lists differ on purpose: geometry has visibility, mesh animations and materials, but no
    // turns, scale or camera distance. A method added to one class therefore changes just one
    // list.
    const std::vector<std::string> geometry = {"GetPosition",
                                               "SetPosition",
                                               "AddAnimation",
                                               "StartAnimation",
                                               "StopAnimation",
                                               "Link",
                                               "Unlink",
                                               "Clone",
                                               "IsVisible",
                                               "SetVisible",
                                               "AddMeshAnimation",
                                               "AddSkeletalAnimation",
                                               "GetName",
                                               "IsAnimationStarted",
                                               "StartUnblockedAnimation",
                                               "SetStartAnimationFromParent",
                                               "SetMaterial",
                                               "GetMaterialName",
                                               "GetDistanceToUnit",
                                               "GetEulerAngles",
                                               "GetParentName"};
    EXPECT_EQ(RowNames<lua_Object>(), object);
    EXPECT_EQ(RowNames<lua_GeomObject>(), geometry);
}

TEST_F(LuaObjectTest, SetPositionDropsTheTurnAndPlacesTheObjectUnderItsParent)
{
    ASSERT_EQ(Run("S:GetObject('Spun'):SetPosition(1, 2, 3)"), "");
    D3DXMATRIX expected;
    // A pure translation: any turn that Spun had before must be gone from the upper 3x3 part.
    D3DXMatrixTranslation(&expected, 1.0f, 2.0f, 3.0f);
    ExpectMatrixNear(Find("Spun")->GetLocalMatrix(), expected);
    // This test makes no UpdateHierarchy call, so the world matrix has to be current as soon as
    // the script call returns. It equals the local one because the parent adds no transform here.
    ExpectMatrixNear(Find("Spun")->GetWorldMatrix(), expected);
    EXPECT_EQ(Run("local p = S:GetObject('Spun'):GetPosition()\n"
                  "assert(p[1] == 1 and p[2] == 2 and p[3] == 3)"),
              "");
}

TEST_F(LuaObjectTest, ScaleMultipliesAndTurnsUndo)
{
    // This has to be a copy, as a reference would follow the turns and compare the matrix with
    // itself.
    const D3DXMATRIX start = Find("Spun")->GetLocalMatrix();
    // Turns about different axes don't commute, so they are undone in reverse order: Y first, then
    // X.
    ASSERT_EQ(
        Run("local o = S:GetObject('Spun'); o:RotateX(90); o:RotateY(30); o:RotateY(-30); o:RotateX(-90)"),
        "");
    ExpectMatrixNear(Find("Spun")->GetLocalMatrix(), start);

    // Scaling by 2 twice gives 2 * 2 = 4; a scale that replaced the former one would leave 2.
    ASSERT_EQ(Run("local o = S:GetObject('Parent'); o:SetScale(2); o:SetScale(2)"), "");
    const D3DXMATRIX& scaled = Find("Parent")->GetLocalMatrix();
    EXPECT_NEAR(scaled._11, 4.0f, kTolerance);
    EXPECT_NEAR(scaled._22, 4.0f, kTolerance);
    EXPECT_NEAR(scaled._33, 4.0f, kTolerance);
    // Parent stands at x = 5. A scale applied in the parent's space would also multiply the
    // position and move it to 5 * 4 = 20.
    EXPECT_NEAR(scaled._41, 5.0f, kTolerance) << "the scale works in the object's own space";
}

TEST_F(LuaObjectTest, LinkAndUnlinkKeepTheWorldPlace)
{
    ASSERT_EQ(Run("S:GetObject('Parent'):Link(S:GetObject('Child'))"), "");
    Object* child = Find("Child");
    EXPECT_EQ(child->GetParent(), Find("Parent"));
    // Child stays at world x = 10 under a parent at 5, so its local x becomes 10 - 5 = 5.
    EXPECT_NEAR(child->GetLocalMatrix()._41, 5.0f, kTolerance);

    // Brings the hierarchy up to date under the new link before it is taken apart again.
    scene->GetRoot()->UpdateHierarchy();
    ASSERT_EQ(Run("S:GetObject('Parent'):Unlink(S:GetObject('Child'))"), "");
    // An unlinked object goes to the scene's root and isn't left without a parent. The root adds
    // no offset, so the local x is the world x again: 5 + 5 = 10.
    EXPECT_EQ(child->GetParent(), scene->GetRoot());
    EXPECT_NEAR(child->GetLocalMatrix()._41, 10.0f, kTolerance);
}

TEST_F(LuaObjectTest, LinkRefusesWrongClassesAndCycles)
{
    // A handle of the other class is a script error, so Run returns its text. The cycle below is
    // only logged, and there the script runs on.
    EXPECT_NE(Run("S:GetObject('Parent'):Link(S:GetGeomObject('Twin'))").find("lua_Object expected"),
              std::string::npos);

    const LogMark log;
    ASSERT_EQ(Run("S:GetObject('A1'):Link(S:GetObject('Root'))"), "");
    // The object named "Root" is an ordinary node below the scene's own root, and A1 is its
    // grandchild. The refused link must leave its parent as it was.
    EXPECT_EQ(Find("Root")->GetParent(), scene->GetRoot()) << "a node under its own child would be a cycle";
    EXPECT_EQ(log.Count("can't be linked under itself"), 1u);
}

TEST_F(LuaObjectTest, MaterialsByMeshIndex)
{
    const LogMark log;
    // Twin has two meshes, so -1 and 5 lie on either side of the valid range 0 to 1. Neither
    // raises an error: the same chunk must get as far as its last line, where index 0 works.
    ASSERT_EQ(Run("local t = S:GetGeomObject('Twin'); t:SetMaterial('Bark', -1)\n"
                  "Name5 = t:GetMaterialName(5)\n"
                  "t:SetMaterial('Bark', 0); Name0 = t:GetMaterialName(0)"),
              "");
    const std::string range =
        "Error at function lua_GeomObject::SetMaterial, mesh number must be in range [0, 1].\n"
        "\tlua_GeomObject name: \"Twin\"\n";
    EXPECT_NE(log.NewMessages().find(range), std::string::npos) << log.NewMessages();
    EXPECT_NE(log.NewMessages().find("lua_GeomObject::GetMaterialName, mesh number must be in range [0, 1]"),
              std::string::npos);
    // A bad index answers an empty string and not nil.
    EXPECT_EQ(Text("Name5"), "");
    EXPECT_EQ(Text("Name0"), "Bark");
    // The mesh must hold the scene's own material, so the pointers are compared and not just the
    // names.
    EXPECT_EQ(scene->GetGeomObject("Twin")->GetMesh(0)->GetMaterial(), scene->GetMaterial("Bark").get());
}

TEST_F(LuaObjectTest, PrintHierarchyLogsTheSubtreeDepthFirst)
{
    const LogMark log;
    ASSERT_EQ(Run("S:GetObject('Root'):PrintHierarchyToLog()"), "");
    // One dash stands for each level below the start. A1 is printed before B, since a child's
    // subtree is finished before its next sibling. Comparing the whole text also rules out extra
    // lines.
    EXPECT_EQ(log.NewMessages(), "Hierarchy.\n\"Root\"\n-\"A\"\n--\"A1\"\n-\"B\"\n");
}

TEST_F(LuaObjectTest, EulerAnglesOfTheIdentityAreAVector)
{
    // The result takes the global Vector as its metatable, so the script defines it before the
    // call. An empty table is enough, because tables compare by identity.
    ASSERT_EQ(Run("Vector = {}\n"
                  "local e = S:GetObject('Root'):GetEulerAngles()\n"
                  "assert(getmetatable(e) == Vector)\n"
                  "assert(e[1] == 0 and e[2] == 0 and e[3] == 0)"),
              "");
}

TEST_F(LuaObjectTest, DistanceToCameraIsZeroWithoutACamera)
{
    // With no current camera there is nothing to measure from, and the method answers 0 instead of
    // raising an error.
    scene->SetCurrentCamera(nullptr);
    EXPECT_EQ(Number("S:GetObject('Parent'):GetDistanceToCamera()"), 0.0);
    scene->SetCurrentCamera(scene->GetCamera("Cam"));
    const float* eye = scene->GetCamera("Cam")->GetPosition();
    // Parent stands at (5, 0, 0), so only the x difference needs the 5 taken off.
    const double expected = std::hypot(eye[0] - 5.0, eye[1], eye[2]);
    EXPECT_NEAR(Number("S:GetObject('Parent'):GetDistanceToCamera()"), expected, kTolerance);
}

// A handle a script makes itself has no object: every method says so and answers its
// failure result.
TEST_F(LuaObjectTest, HandlesWithoutObjectAnswerFailureResults)
{
    // The call runs in the script, "logged" is the complete log text it must cause, and "result"
    // is its value after tostring.
    struct Case {
        const char* call;
        const char* logged;
        const char* result;
    };
    // The Link case passes a valid Child, so the message can only be about the receiver.
    const Case cases[] = {
        {"lua_Object():SetPosition(1, 2, 3)", "lua_Object::SetPosition wrong argument passed\n", "nil"},
        {"lua_Object():GetName()", "lua_Object::GetName wrong argument passed\n", ""},
        {"lua_Object():GetPosition()", "lua_Object::GetPosition wrong argument passed\n", "nil"},
        {"lua_Object():IsAnimationStarted('x')", "lua_Object::IsAnimationStarted wrong argument passed\n",
         "false"},
        {"lua_Object():GetDistanceToCamera()", "lua_Object::GetDistanceToCamera wrong argument passed\n",
         "0"},
        {"lua_Object():Link(S:GetObject('Child'))", "lua_Object::Link wrong argument passed\n", "nil"},
        {"lua_GeomObject():GetMaterialName(0)", "lua_GeomObject::GetMaterialName wrong argument passed\n",
         ""},
        {"lua_GeomObject():SetMaterial('Bark', 0)", "lua_GeomObject::SetMaterial wrong argument passed\n",
         "nil"},
        {"lua_GeomObject():IsVisible()", "lua_GeomObject::IsVisible wrong argument passed\n", "false"},
    };
    for (const Case& test : cases) {
        const LogMark log;
        // The inner parentheses cut the call to exactly one value. A method that returns nothing
        // then counts as nil, where tostring without an argument would raise an error.
        EXPECT_EQ(Text("tostring((" + std::string(test.call) + "))"), test.result) << test.call;
        // Equality, not a search: one message per call and nothing else.
        EXPECT_EQ(log.NewMessages(), test.logged) << test.call;
    }
}

} // namespace
