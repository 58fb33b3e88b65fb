// The script classes "Unit" and "UnitManager": their tables, bad arguments, values, and
// the units a script makes with the manager.
#include "Units/UnitScriptFixture.h"

#include "Units/LuaStack.h"
#include "Units/UnitMath.h"

#include "Engine/Scene/Object.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using UnitsTest::LogMark;
using UnitsTest::UnitScriptFixture;

// Checks what Lua scripts meet when they use units: the method tables, the replies to bad
// arguments, and values passed both ways. RowNames and FindMethod walk the same tables, which end
// at a row with a null name. Call runs a table entry directly on a C++ object, so its stack can be
// examined, while Run, Text and Number go through the real Lua binding. SetUp makes one unit,
// reached as `walker` in C++ and as the global `Walker` in Lua. Bad input is answered in two ways,
// by a log line with a failure value or by a raised Lua error, and the tests keep the two apart.
template <typename T> std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const auto* row = T::methods; row->name != nullptr; ++row)
        names.emplace_back(row->name);
    return names;
}

// Returns the first row whose text equals the name. The member pointer type depends on T, so a
// method can only be called on a receiver of its own class.
template <typename T> typename LuaBinding<T>::Method FindMethod(const std::string& name)
{
    for (const auto* row = T::methods; row->name != nullptr; ++row)
        if (name == row->name)
            return row->method;
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned.
    ADD_FAILURE() << "no method " << name;
    return nullptr;
}

TEST(UnitScriptTables, MethodTablesAreTheScriptInterfaceInOrder)
{
    // The vectors are compared element by element, so a renamed, moved, added or missing row
    // fails. Names must match letter for letter, including "EnableCollisionExtarnalAnimation",
    // because scripts look methods up by that exact text.
    const std::vector<std::string> unit = {"SetPosition",
                                           "ForceSetPosition",
                                           "SetRandomPosition",
                                           "GetPosition",
                                           "GetDirection",
                                           "GetName",
                                           "AddSkeletalAnimation",
                                           "AddMeshAnimation",
                                           "AddMatrixAnimation",
                                           "StartUnblockedAnimation",
                                           "StartUnblockedAnimationBlending",
                                           "GetAnimationLength",
                                           "StopAnimation",
                                           "IsAnimationStarted",
                                           "BuildPath",
                                           "FollowPath",
                                           "FollowRoundPath",
                                           "FollowRoundPathPos",
                                           "MoveTo",
                                           "Move",
                                           "OnPosition",
                                           "TurnToObject",
                                           "c_TurnToUnit",
                                           "TurnToPosition",
                                           "TurnToPositionAtOnce",
                                           "TurnToPathDirection",
                                           "GetDistanceToUnit",
                                           "GetDistanceToObject",
                                           "Link",
                                           "Unlink",
                                           "SetSpeed",
                                           "GetSpeed",
                                           "SetUseSmoothRotation",
                                           "SetRotationSpeed",
                                           "GetRotationSpeed",
                                           "SetZPosChangeSpeed",
                                           "GetZPosChangeSpeed",
                                           "GetRadius",
                                           "SetRadius",
                                           "SetGetPositionFromSurface",
                                           "SetAllowPriorityWhileResolving",
                                           "SetAnimationSpeed",
                                           "OutputDebugInfo",
                                           "AddDebugString",
                                           "AllowAvoidingCollisions",
                                           "SetVisible",
                                           "SetMaxSpeed",
                                           "SetMinSpeed",
                                           "SetAccelerationDist",
                                           "SetDecelerationDist",
                                           "SetUseAcceleration",
                                           "SetAccelerationType",
                                           "SetDestSpeed",
                                           "SetMaxRotSpeed",
                                           "SetMinRotSpeed",
                                           "SetRotAccelerationDist",
                                           "SetRotDecelerationDist",
                                           "SetUseRotAcceleration",
                                           "IsValidSurfacePosition",
                                           "PushLowerPriorityFromPath",
                                           "SetUsageFrustumCulling",
                                           "LyingInFrustum",
                                           "SetBoundingBoxScale",
                                           "GetRandomSurfacePosition",
                                           "GetRandomSurfacePositionEx",
                                           "GetPathLength",
                                           "GetPositionOnPath",
                                           "SetPositionOnPath",
                                           "SetCustomPath",
                                           "SetPathLoop",
                                           "BuildIntermediatePath",
                                           "AddSpeedDependentAnimation",
                                           "GetNearestUnit",
                                           "IsInFOV",
                                           "SetFOV",
                                           "GetGeomObjectName",
                                           "GetRootDummyName",
                                           "SetVariable",
                                           "GetVariable",
                                           "SetCollisionExternalAnimation",
                                           "EnableCollisionExtarnalAnimation",
                                           "GetRandomSurfacePositionCollection",
                                           "SetUseSmoothPath",
                                           "SetScale",
                                           "GetScale",
                                           "SetUseAnimationSet",
                                           "AddAnimationToSet",
                                           "ClearAnimationSet",
                                           "AddSetAnimationParameters",
                                           "GetAnimationSpeed",
                                           "SetAnimationSetLoop",
                                           "GetNumAnimationsInSet",
                                           "GetNumAnimationsInSetName",
                                           "GetCurrentSetAnimation",
                                           "AddCoroutine",
                                           "GetUnitState",
                                           "WasCollisionDetected",
                                           "SetUserAngles",
                                           "SetUserAngleX",
                                           "SetUserAngleY",
                                           "SetUserAngleZ",
                                           "GetCurrentMoveSpeed",
                                           "TurnByAngle",
                                           "SetPositionFromObject"};
    const std::vector<std::string> manager = {"AddUnit",
                                              "SetUsageFrustumCulling",
                                              "SetBoundingBoxScale",
                                              "OutputDebugInfo",
                                              "Clone",
                                              "GetUnit",
                                              "AddCustomPathPoint",
                                              "BuildCustomPath",
                                              "RebuildCustomPath",
                                              "SetPathLoop",
                                              "GetCustomPathLength",
                                              "AddNodesToCollectionByPosition",
                                              "AddNodesToCollectionByBoundingBox",
                                              "ReversePathPoints",
                                              "SetCloneUnitMeshes",
                                              "DeleteUnit"};
    // Counts the expected list itself, so a row removed from both the table and this list is still
    // noticed.
    EXPECT_EQ(unit.size(), 104U);
    EXPECT_EQ(RowNames<CUnit>(), unit);
    EXPECT_EQ(RowNames<UnitManager>(), manager);
}

// Adds one idle unit to the scripted scene, and a way to call a bound method without going through
// Lua's own dispatch.
class UnitScriptTest : public UnitScriptFixture {
protected:
    void SetUp() override
    {
        UnitScriptFixture::SetUp();
        // Defined before the unit is added, because AddUnit is given this function by name. It
        // yields for ever, so the unit's script neither ends nor changes anything a test looks at.
        ASSERT_EQ(Run("function Unit:Idle() while true do coroutine.yield() end end"), "");
        walker = AddScriptUnit(0, "Walker", "Idle");
        ASSERT_NE(walker, nullptr);
    }

    // Calls the method as the binding would, on arguments a Lua chunk returns: the results
    // it answered, described, and the stack it left.
    struct Outcome {
        // In stack order, the first returned value first, each as text from Describe.
        std::vector<std::string> results;
        // The stack height after the call: the results plus any arguments the method left in
        // place.
        int top;
    };
    // The receiver is passed as a C++ object and not on the stack, so the first argument sits at
    // index 1. Arguments are written as Lua source, which lets a row pass tables, strings and
    // booleans as easily as numbers.
    template <typename T> Outcome Call(T& receiver, const std::string& method, const std::string& arguments)
    {
        lua_State* state = lua.Get();
        // Starts from an empty stack, so the height measured afterwards counts only this call's
        // values.
        lua_settop(state, 0);
        EXPECT_EQ(luaL_loadstring(state, ("return " + arguments).c_str()), 0);
        // LUA_MULTRET keeps every value of the chunk: "1, 2, 3" leaves three arguments on the
        // stack.
        EXPECT_EQ(lua_pcall(state, 0, LUA_MULTRET, 0), 0);
        // A bound method returns how many values at the top of the stack are its results.
        const int results = (receiver.*FindMethod<T>(method))(state);
        Outcome outcome{{}, lua_gettop(state)};
        // The results are the topmost values. With top = 2 and one result only index 2 is read,
        // and the argument left at index 1 is not mistaken for an answer.
        for (int index = outcome.top - results + 1; index <= outcome.top; ++index)
            outcome.results.push_back(Describe(state, index));
        lua_settop(state, 0);
        return outcome;
    }

    // Null until SetUp has added the unit through script and looked it up by name.
    CUnit* walker = nullptr;
};

// One row per bad call: what is logged (without time stamps), what is answered and what
// stays on the stack.
struct BadArgumentCase {
    bool onManager;
    const char* method;
    const char* arguments;
    // An empty text means that the call logs nothing at all, not even the unit's name line.
    const char* log;
    std::vector<std::string> results;
    // Tells methods that pop their arguments from those that only look at them. A refused table
    // that stays below one result gives 2.
    int top;
};

TEST_F(UnitScriptTest, BadArgumentsAreLoggedAndAnswerTheFailureResults)
{
    // Follows most of the unit's messages. It is kept out of the rows and added in the loop where
    // it applies.
    const std::string nameLine = "\tUnit name: \"Walker\"\n";
    // The heights show when a method gives up. SetZPosChangeSpeed takes -1 off the stack before
    // refusing its value, leaving 0, but refuses {} by type and leaves it there, giving 1. Results
    // use Describe's format, so a numeric zero is "0.000000". AddNodesToCollectionByPosition
    // refuses 'wide' silently and leaves all five arguments.
    const std::vector<BadArgumentCase> cases = {
        // Three numbers for four: 3 is the radius, 2 and 1 are z and y, and x is missing.
        {false,
         "SetRandomPosition",
         "1, 2, 3",
         "Units Error: bad parameter(1) at function Unit::SetRandomPosition expected number.\n",
         {"false"},
         1},
        // Both numbers are taken before the third read fails.
        {false,
         "FollowPath",
         "1, 2",
         "Units Error: bad parameters at function Unit::FollowPath (GoToPath)\n",
         {},
         0},
        {false,
         "TurnToPositionAtOnce",
         "1, 'y', 3",
         "Error: At function CUnit::TurnToPositionAtOnce wrong parameter(2) expected number(Y position.)\n",
         {},
         2},
        {false,
         "SetZPosChangeSpeed",
         "-1",
         "Units Error: Unable to set ZPosChangeSpeed as negative value. \n",
         {},
         0},
        {false,
         "SetZPosChangeSpeed",
         "{}",
         "Units Error: bad parameter(1) at function Unit::SetZPosChangeSpeed expected number \n",
         {},
         1},
        {false,
         "SetUseSmoothRotation",
         "1",
         "Error at function CUnit::SetUseSmoothRotation bad parameter 1, expected boolean.\n",
         {},
         1},
        {false,
         "SetVariable",
         "'a', {}",
         "Error at function CUnit::SetVariable bad parameter 2, expected string.\n",
         {},
         2},
        {false,
         "GetVariable",
         "{}",
         "Error at function CUnit::GetVariable bad parameter 1, expected string.\n",
         {"nil"},
         2},
        {false,
         "GetAnimationLength",
         "{}",
         "Units Error: bad parameters at function AnimationController::GetAnimationLength\n",
         {"0.000000"},
         2},
        {false,
         "StartUnblockedAnimation",
         "'walk', 1, true, 1",
         "Units Error: bad parameters (4: bResetOnEnd) at function Unit::StartUnblockedAnimation\n",
         {},
         4},
        {false,
         "FollowRoundPath",
         "1, 2",
         "Error at function CUnit::FollowRoundPath bad parameter(2). Expected lua_Object. \n",
         {},
         2},
        {false,
         "GetDistanceToUnit",
         "1",
         "Units Error: bad parameters at function Unit::GetDistanceToUnit()\n",
         {"false"},
         2},
        {true,
         "AddCustomPathPoint",
         "1, 2",
         "Error at function UnitManager::AddCustomPathPoint bad parameter 1 expected number.\n",
         {},
         0},
        {true, "AddNodesToCollectionByPosition", "'c', 1, 2, 3, 'wide'", "", {}, 5},
        {true,
         "Clone",
         "'Walker', '_c', {}",
         "Error at function UnitManager::Clone() bad parameter 3 string expected.\n",
         {"false"},
         4},
        {true,
         "GetUnit",
         "{}",
         "Error at function UnitManager::GetUnit bad parameter 1 expected string.\n",
         {"nil"},
         2},
        {true,
         "AddUnit",
         "'Dummy1', 'Body1', 'Other', {}",
         "Units Error: bad parameters at function UnitManager::AddUnit\n",
         {},
         4},
    };
    // An entry is either a method name, covering all rows of that method, or a name with its
    // arguments. SetZPosChangeSpeed needs the longer form: its message for -1 has no name line,
    // but its message for {} has one.
    const std::vector<std::string> withoutNameLine = {"TurnToPositionAtOnce", "SetZPosChangeSpeed -1",
                                                      "GetAnimationLength", "FollowRoundPath"};
    for (const BadArgumentCase& entry : cases) {
        // Used both to name the row in a failure and to look up the longer entries above.
        const std::string label = std::string(entry.method) + " " + entry.arguments;
        SCOPED_TRACE(label);
        // A new mark for each row, so that messages from earlier rows are not counted again.
        const LogMark mark;
        // Call is a template on the receiver, so the choice is made between two calls; both give
        // the same Outcome type.
        const Outcome outcome = entry.onManager ? Call(*manager, entry.method, entry.arguments)
                                                : Call(*walker, entry.method, entry.arguments);
        std::string log = entry.log;
        // The name line is expected only for a unit's method that logs something and is listed
        // neither by name nor by name and arguments. Manager rows have no unit to name.
        const bool named =
            !entry.onManager && *entry.log != '\0' &&
            std::find(withoutNameLine.begin(), withoutNameLine.end(), entry.method) ==
                withoutNameLine.end() &&
            std::find(withoutNameLine.begin(), withoutNameLine.end(), label) == withoutNameLine.end();
        if (named)
            log += nameLine;
        EXPECT_EQ(mark.NewMessages(), log);
        EXPECT_EQ(outcome.results, entry.results);
        EXPECT_EQ(outcome.top, entry.top);
    }
    // The refused values changed nothing.
    EXPECT_EQ(manager->GetPendingPathPoints().size(), 0U);
    // The refused -1 must not have been stored.
    EXPECT_GT(walker->GetZPosChangeSpeed(), 0.0f);
    // Still only Walker: the refused Clone and AddUnit rows created nothing.
    EXPECT_EQ(manager->GetUnitCount(), 1);
}

TEST_F(UnitScriptTest, AWrongClassOfObjectArgumentIsALuaTypeError)
{
    // Each call passes a real bound object of the wrong class. Unlike the plain numbers and tables
    // in the rows above, this stops the script with an error.
    for (const char* call :
         {"Walker:TurnToObject(Proxy)", "Walker:GetDistanceToObject(Proxy:GetScene())",
          "Walker:SetPositionFromObject(Proxy:GetScene():GetGeomObject('Body1'))", "Walker:IsInFOV(Proxy)"}) {
        SCOPED_TRACE(call);
        const std::string error = Run(call);
        // Run returns the error text, or an empty string on success. Only the word "expected" is
        // looked for, so the rest of the wording may change.
        EXPECT_NE(error.find("expected"), std::string::npos) << error;
    }
}

TEST_F(UnitScriptTest, AnObjectArgumentWithoutSceneObjectIsRefused)
{
    const LogMark mark;
    // A handle that a script makes itself has the right class, so no Lua error is raised, but
    // there is no scene object behind it. The method has to notice that, log it and answer false.
    EXPECT_EQ(Text("Walker:TurnToObject(lua_Object())"), "false");
    EXPECT_EQ(Text("Walker:GetDistanceToObject(lua_Object())"), "false");
    EXPECT_EQ(mark.Count("CUnit::TurnToObject lua_Object does not have attached Object\n"), 1U);
    EXPECT_EQ(mark.Count("CUnit::GetDistanceToObject lua_Object does not have attached Object\n"), 1U);
    // Run as a statement: Link must log and return normally, without raising an error that would
    // stop the script.
    ASSERT_EQ(Run("Walker:Link(lua_Object())"), "");
    EXPECT_EQ(mark.Count("CUnit::Link lua_Object does not have attached Object\n"), 1U);
}

TEST_F(UnitScriptTest, ValuesReadBackAsScriptsSeeThem)
{
    // Set and read back through script, so both directions must use the same unit of measure. The
    // small tolerance leaves room for float rounding.
    ASSERT_EQ(Run("Walker:SetRotationSpeed(90)"), "");
    EXPECT_NEAR(Number("Walker:GetRotationSpeed()"), 90.0, 1e-4);
    // A unit that has only just been added, with no path to follow, already reports this state.
    EXPECT_EQ(Text("Walker:GetUnitState()"), "\"Moving\"");
    ASSERT_EQ(Run("Walker:SetVariable('a', 'b')"), "");
    // Text puts strings in quotes, so the string b reads "b", while the unset variable below reads
    // as a bare nil and cannot be confused with a string.
    EXPECT_EQ(Text("Walker:GetVariable('a')"), "\"b\"");
    EXPECT_EQ(Text("Walker:GetVariable('never')"), "nil");
    EXPECT_EQ(Text("Walker:GetName()"), "\"Walker\"");
    EXPECT_EQ(Text("Walker:GetRootDummyName()"), "\"Dummy0\"");
}

TEST_F(UnitScriptTest, PositionsAreVectorTablesAlsoWithArgumentsLeftOver)
{
    walker->ForceSetPosition(D3DXVECTOR3(4.0f, 5.0f, 0.0f));
    // The second call leaves 7 and 8 on the stack under the result. Code that built the table at
    // fixed stack positions would touch those arguments instead of the new table.
    for (const char* call : {"Walker:GetPosition()", "Walker:GetPosition(7, 8)"}) {
        SCOPED_TRACE(call);
        // Kept in a global, because each Run, Text or Number call compiles a separate chunk and
        // locals would be lost between them.
        ASSERT_EQ(Run(std::string("p = ") + call), "");
        // The metatable is the global `Vector` itself, which the fixture creates before any test
        // asks for a position.
        EXPECT_EQ(Text("getmetatable(p) == Vector"), "true");
        // Lua counts from 1, so entries 1, 2 and 3 are x, y and z.
        EXPECT_NEAR(Number("p[1]"), walker->GetPosition().x, 1e-5);
        EXPECT_NEAR(Number("p[2]"), walker->GetPosition().y, 1e-5);
        EXPECT_NEAR(Number("p[3]"), walker->GetPosition().z, 1e-5);
    }
}

TEST_F(UnitScriptTest, UserAnglesInDegreesReachTheMatrix)
{
    ASSERT_EQ(Run("Walker:SetUserAngles(90, 0, 0)"), "");
    // Scripts give degrees and the unit stores radians: 90 becomes pi/2.
    UnitsTest::ExpectNear(walker->GetUserAngles(), D3DXVECTOR3(UnitMath::kHalfPi, 0.0f, 0.0f), 1e-5f);
    // With the surface in use, the height would be drawn towards the net at 0 and the z of 1 below
    // would not hold.
    walker->SetGetPositionFromSurface(false);
    walker->ForceSetPosition(D3DXVECTOR3(2.0f, 3.0f, 1.0f));
    D3DXMATRIX pitch;
    // D3DX takes yaw, pitch, roll in that order, and pitch turns about x. The first user angle
    // therefore goes in the middle.
    D3DXMatrixRotationYawPitchRoll(&pitch, 0.0f, UnitMath::kHalfPi, 0.0f);
    D3DXMATRIX heading;
    // Taken from the unit, so the test does not depend on the heading a new unit starts with.
    D3DXMatrixRotationZ(&heading, walker->GetAngle());
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 2.0f, 3.0f, 1.0f);
    // D3DX multiplies row vectors, so the leftmost matrix acts first: the user angles tilt the
    // unit in its own frame, then it is turned to its heading, then moved into place. Another
    // order would tilt it about the wrong axis or swing its position round the origin.
    const D3DXMATRIX expected = pitch * heading * place;
    const D3DXMATRIX& actual = walker->GetDummyObject()->GetLocalMatrix();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual(row, column), expected(row, column), 1e-5f) << row << ", " << column;
}

TEST_F(UnitScriptTest, PlacedOnAnObjectTheUnitFacesAlongItsYaw)
{
    // Keeps the prop's height of 5; on the net the unit would be drawn towards 0.
    ASSERT_EQ(Run("Walker:SetGetPositionFromSurface(false)"), "");
    ASSERT_EQ(Run("prop = Proxy:GetScene():GetObject('Prop'); prop:RotateZ(30)"), "");
    // RotateZ is followed by a hierarchy update, so that the prop's world matrix includes the turn
    // before the unit is placed from it.
    scene->GetRoot()->UpdateHierarchy();
    ASSERT_EQ(Run("Walker:SetPositionFromObject(prop)"), "");
    UnitsTest::ExpectNear(walker->GetPosition(), D3DXVECTOR3(3.0f, 4.0f, 5.0f), 1e-4f);
    // The same yaw the object's handle reports.
    const float yaw = static_cast<float>(Number("prop:GetEulerAngles()[2]"));
    // The quarter turn is subtracted because heading pi/2 faces +x. A yaw of 0 gives (0, -1),
    // which is heading 0, so the unit's heading equals the object's yaw.
    const D3DXVECTOR3 facing =
        UnitMath::RotatedAboutZ(D3DXVECTOR3(1.0f, 0.0f, 0.0f), yaw - UnitMath::kHalfPi);
    UnitsTest::ExpectNear(walker->GetDirection(), facing, 1e-4f);
    // The heading snapped, though smooth rotation stays on.
    EXPECT_NEAR(walker->GetAngle(), UnitMath::Heading(facing), 1e-4f);
    // The snap must not be bought by leaving smooth rotation switched off, or later turns would
    // jump too.
    EXPECT_TRUE(walker->GetUseSmoothRotation());
}

TEST_F(UnitScriptTest, AUnitTheScriptMadeItselfOnlyLogs)
{
    // Built by the script's own constructor and never given to the manager, unlike Walker.
    ASSERT_EQ(Run("loose = Unit()"), "");
    const LogMark mark;
    // Both calls must return normally; an error in the first would keep the second from running
    // and its line from the log.
    ASSERT_EQ(Run("loose:SetSpeed(5); loose:FollowPath(1, 2, 3)"), "");
    EXPECT_EQ(Text("loose:GetVariable('a')"), "nil");
    EXPECT_EQ(Text("loose:SetRandomPosition(1, 2, 3, 4)"), "false");
    // The whole log is compared, so each call writes exactly one line, with its own method name
    // and no unit name line. The two queries still answer their usual failure values, nil and
    // false.
    EXPECT_EQ(mark.NewMessages(), "Units Error: unit is not managed at function Unit::SetSpeed\n"
                                  "Units Error: unit is not managed at function Unit::FollowPath\n"
                                  "Units Error: unit is not managed at function Unit::GetVariable\n"
                                  "Units Error: unit is not managed at function Unit::SetRandomPosition\n");
    // The collector deletes it: the script made it.
    ASSERT_EQ(Run("loose = nil; collectgarbage(); collectgarbage()"), "");
}

TEST_F(UnitScriptTest, ObjectHandlesMeasureTheirDistanceToUnits)
{
    walker->SetGetPositionFromSurface(false);
    // The prop stands at (3, 4, 5). Sharing its x and its height leaves only the 4 along y, so the
    // answer is 4 whether or not height counts. The height of 5 holds only because the surface was
    // switched off first.
    walker->ForceSetPosition(D3DXVECTOR3(3.0f, 0.0f, 5.0f));
    ASSERT_EQ(Run("prop = Proxy:GetScene():GetObject('Prop')"), "");
    EXPECT_NEAR(Number("prop:GetDistanceToUnit(Walker)"), 4.0, 1e-4);
    const LogMark mark;
    // A plain number is not a bound object, so it is logged and answered with 0 and the script
    // goes on.
    EXPECT_EQ(Number("prop:GetDistanceToUnit(1)"), 0.0);
    EXPECT_EQ(mark.NewMessages(),
              "Error at function lua_Object::GetDistanceToUnit bad parameter 1, expected unit.\n");
    // A bound object of the wrong class raises a Lua error instead, as with the unit's own
    // methods.
    EXPECT_NE(Run("prop:GetDistanceToUnit(prop)"), "");
}

} // namespace
