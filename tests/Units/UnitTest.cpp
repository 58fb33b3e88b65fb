// The unit's fields, creation through the manager, settings copies, variables,
// coroutines and destruction; the manager's list and its queries.
#include "Units/UnitSceneFixture.h"

#include "Units/AnimationController.h"

#include "Platform/Win32/Random.h"

#include <cfloat>
#include <functional>

namespace {

using namespace UnitsTest;

// The tests below share this fixture's scene, manager, net and Lua state through protected members
// such as scene, manager, net and lua. Tests that reset the manager early do so to control what
// outlives what.
class UnitLifeTest : public UnitSceneFixture {};

TEST_F(UnitLifeTest, AFreshUnitHasTheDocumentedDefaults)
{
    // The constructor takes its facing from crt::rand, so the test draws the two expected numbers
    // first and seeds again with 7 before constructing. Another draw between the second srand and
    // the constructor would shift the sequence and break the comparison.
    crt::srand(7);
    const float first = static_cast<float>(crt::rand()) / 32767.0f;
    const float second = static_cast<float>(crt::rand()) / 32767.0f;
    crt::srand(7);
    const CUnit unit;
    EXPECT_FLOAT_EQ(unit.GetSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(unit.GetRotationSpeed(), UnitMath::kHalfPi);
    EXPECT_EQ(unit.GetAngle(), FLT_MAX);
    EXPECT_STREQ(unit.GetUnitState(), "Moving");
    EXPECT_EQ(unit.GetLuaRef(), -1);
    EXPECT_TRUE(unit.OnPosition());
    EXPECT_TRUE(UnitMath::IsNoPoint(unit.GetDestination()));
    // The two draws are the x and y of the facing before it is scaled to length one. Draws of 0.3
    // and 0.4, for example, would have length 0.5 and give a direction of (0.6, 0.8).
    const float length = std::hypot(first, second);
    ExpectNear(unit.GetDirection(), At(first / length, second / length), 1e-6f);
    EXPECT_EQ(unit.GetManager(), nullptr);
}

TEST_F(UnitLifeTest, StateTextsCoverTheThreeStatesOnly)
{
    EXPECT_STREQ(CUnit::GetUnitStateText(UnitState::Moving), "Moving");
    EXPECT_STREQ(CUnit::GetUnitStateText(UnitState::Resolve), "Resolve");
    EXPECT_STREQ(CUnit::GetUnitStateText(UnitState::Avoid), "Avoid");
    // Seven matches none of the three states, so this pins the fallback text. EXPECT_STREQ would
    // also fail on a null pointer, so the fallback has to be a real string.
    EXPECT_STREQ(CUnit::GetUnitStateText(static_cast<UnitState>(7)), "");
}

TEST_F(UnitLifeTest, CreationFillsTheUnitFromItsObjectsAndTheManager)
{
    // The net is handed to the manager before any unit exists, because a unit takes its net, its
    // path's net and its height rate from the manager at creation.
    const auto spaced = SpacedSurfaceNet(4, 3, 2.0f, 3.0f);
    manager->SetSurfaceNet(spaced.get());
    scene->GetObject("WideDummy", Object::kTypeObject)->SetLocalPosition(At(1.0f, 2.0f, 0.5f));
    // The dummy's move has to be carried through the hierarchy before CreateUnit, which places the
    // unit at the dummy's position.
    scene->GetRoot()->UpdateHierarchy();

    CUnit* wide = manager->CreateUnit("WideDummy", "Wide", "Wide");
    CUnit* second = manager->CreateUnit("Dummy0", "Body0", "U0");
    CUnit* third = manager->CreateUnit("Dummy1", "Body1", "U1");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(wide->GetRadius(), 2.0f);
    EXPECT_FLOAT_EQ(second->GetRadius(), 1.0f);
    // The rate is the mean of the two spacings given to SpacedSurfaceNet: (2.0 + 3.0) / 2 = 2.5.
    EXPECT_FLOAT_EQ(wide->GetZPosChangeSpeed(), 2.5f);
    ExpectNear(wide->GetPosition(), At(1.0f, 2.0f, 0.5f), 1e-6f);
    EXPECT_EQ(wide->GetName(), "Wide");
    EXPECT_EQ(wide->GetDummyObject(), scene->GetObject("WideDummy", Object::kTypeObject));
    EXPECT_EQ(wide->GetMeshObject(), scene->GetGeomObject("Wide"));
    EXPECT_EQ(wide->GetScene(), scene.get());
    EXPECT_EQ(wide->GetSurfaceNet(), spaced.get());
    EXPECT_EQ(wide->GetPath().GetNet(), spaced.get());
    EXPECT_EQ(wide->GetManager(), manager.get());
    // Ids start at 1 and follow the order of creation, whatever the names are.
    EXPECT_EQ(wide->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(third->GetId(), 3);
    // The net is a local of this test while the manager belongs to the fixture. Resetting the
    // manager here destroys the units while the net they point to is still alive.
    manager.reset();
}

TEST_F(UnitLifeTest, WithoutANetSurfaceChecksPassAndTheHeightRateIsZero)
{
    // The net is removed before creation, so the unit starts without one. With no surface to check
    // against, a position as far out as (500, 500) is accepted and its height of 3 is kept as
    // given.
    manager->SetSurfaceNet(nullptr);
    CUnit* unit = manager->CreateUnit("Dummy0", "Body0", "U0");
    ASSERT_NE(unit, nullptr);
    EXPECT_FLOAT_EQ(unit->GetZPosChangeSpeed(), 0.0f);
    EXPECT_TRUE(unit->SetPosition(At(500.0f, 500.0f, 3.0f)));
    // A tolerance of zero asks for exact equality, so the position must be stored unchanged.
    ExpectNear(unit->GetPosition(), At(500.0f, 500.0f, 3.0f), 0.0f);
    EXPECT_TRUE(unit->IsValidSurfacePosition(-100.0f, -100.0f));
}

// Each row sets a field on the source to a value a fresh unit does not have, and reads
// it back from the copy. Listed fields arrive; the rest keep the copy's own values.
struct SettingRow {
    const char* name;
    // Whether CopySettings is expected to carry the field over. A new setting needs a row here
    // with the right flag, or the test says nothing about it.
    bool copied;
    std::function<void(CUnit&)> set;
    // Compares the field in two units. It serves twice: source against target, and untouched unit
    // against target.
    std::function<bool(const CUnit&, const CUnit&)> same;
};

// Turns a getter into a comparison of two units. The getter is captured by value because the
// returned function outlives this call. Floats are compared exactly, which suits values that are
// copied and not recomputed.
template <typename Get> std::function<bool(const CUnit&, const CUnit&)> Same(Get get)
{
    return [get](const CUnit& a, const CUnit& b) { return get(a) == get(b); };
}

// All rows are applied to one source, which is then copied once, so the settings are checked in
// combination. A setter that also changed another row's field could therefore disturb that row's
// result.
TEST_F(UnitLifeTest, CopySettingsCopiesExactlyTheListedFields)
{
    CUnit* source = MakeUnit(0, 5.0f, 5.0f);
    const std::vector<SettingRow> rows = {
        {"speed", true, [](CUnit& u) { u.SetSpeed(3.5f); },
         Same([](const CUnit& u) { return u.GetSpeed(); })},
        {"resolveTimeLeft", true, [](CUnit& u) { u.SetResolveTimeLeft(2.0f); },
         Same([](const CUnit& u) { return u.GetResolveTimeLeft(); })},
        {"pauseUntil", true, [](CUnit& u) { u.SetPauseUntil(4.0f); },
         Same([](const CUnit& u) { return u.GetPauseUntil(); })},
        {"angle", true, [](CUnit& u) { u.SetAngle(1.25f); },
         Same([](const CUnit& u) { return u.GetAngle(); })},
        {"rotationSpeed", true, [](CUnit& u) { u.SetRotationSpeed(0.5f); },
         Same([](const CUnit& u) { return u.GetRotationSpeed(); })},
        {"zPosChangeSpeed", true, [](CUnit& u) { u.SetZPosChangeSpeed(7.0f); },
         Same([](const CUnit& u) { return u.GetZPosChangeSpeed(); })},
        {"state", true, [](CUnit& u) { u.SetState(UnitState::Avoid); },
         Same([](const CUnit& u) { return u.GetState(); })},
        {"avoidSide", true, [](CUnit& u) { u.SetAvoidSide(CUnit::kAvoidLeft); },
         Same([](const CUnit& u) { return u.GetAvoidSide(); })},
        {"positionFromSurface", true, [](CUnit& u) { u.SetGetPositionFromSurface(false); },
         Same([](const CUnit& u) { return u.GetPositionFromSurface(); })},
        {"allowPriorityWhileResolving", true, [](CUnit& u) { u.SetAllowPriorityWhileResolving(true); },
         Same([](const CUnit& u) { return u.GetAllowPriorityWhileResolving(); })},
        {"debugOutput", true, [](CUnit& u) { u.SetDebugOutput(true); },
         Same([](const CUnit& u) { return u.GetDebugOutput(); })},
        {"allowAvoidingCollisions", true, [](CUnit& u) { u.SetAllowAvoidingCollisions(true); },
         Same([](const CUnit& u) { return u.GetAllowAvoidingCollisions(); })},
        {"avoidUntil", true, [](CUnit& u) { u.SetAvoidUntil(6.0f); },
         Same([](const CUnit& u) { return u.GetAvoidUntil(); })},
        {"useAcceleration", true, [](CUnit& u) { u.SetUseAcceleration(true); },
         Same([](const CUnit& u) { return u.GetUseAcceleration(); })},
        {"maxSpeed", true, [](CUnit& u) { u.SetMaxSpeed(20.0f); },
         Same([](const CUnit& u) { return u.GetMaxSpeed(); })},
        {"minSpeed", true, [](CUnit& u) { u.SetMinSpeed(2.0f); },
         Same([](const CUnit& u) { return u.GetMinSpeed(); })},
        {"accelerationDist", true, [](CUnit& u) { u.SetAccelerationDist(3.0f); },
         Same([](const CUnit& u) { return u.GetAccelerationDist(); })},
        {"decelerationDist", true, [](CUnit& u) { u.SetDecelerationDist(4.0f); },
         Same([](const CUnit& u) { return u.GetDecelerationDist(); })},
        {"useRotAcceleration", true, [](CUnit& u) { u.SetUseRotAcceleration(true); },
         Same([](const CUnit& u) { return u.GetUseRotAcceleration(); })},
        {"maxRotSpeed", true, [](CUnit& u) { u.SetMaxRotSpeed(3.0f); },
         Same([](const CUnit& u) { return u.GetMaxRotSpeed(); })},
        {"minRotSpeed", true, [](CUnit& u) { u.SetMinRotSpeed(0.3f); },
         Same([](const CUnit& u) { return u.GetMinRotSpeed(); })},
        {"rotAccelerationDist", true, [](CUnit& u) { u.SetRotAccelerationDist(0.2f); },
         Same([](const CUnit& u) { return u.GetRotAccelerationDist(); })},
        {"rotDecelerationDist", true, [](CUnit& u) { u.SetRotDecelerationDist(0.4f); },
         Same([](const CUnit& u) { return u.GetRotDecelerationDist(); })},
        {"pushLowerPriorityFromPath", true, [](CUnit& u) { u.SetPushLowerPriorityFromPath(true); },
         Same([](const CUnit& u) { return u.GetPushLowerPriorityFromPath(); })},
        {"useFrustumCulling", true, [](CUnit& u) { u.SetUsageFrustumCulling(true); },
         Same([](const CUnit& u) { return u.GetUseFrustumCulling(); })},
        {"boundingBoxScale", true, [](CUnit& u) { u.SetBoundingBoxScale(2.0f); },
         Same([](const CUnit& u) { return u.GetBoundingBoxScale(); })},
        {"scale", true, [](CUnit& u) { u.SetScale(1.5f); },
         Same([](const CUnit& u) { return u.GetScale(); })},
        {"position", false, [](CUnit& u) { u.ForceSetPosition(At(9.0f, 9.0f)); },
         Same([](const CUnit& u) { return u.GetPosition(); })},
        {"direction", false, [](CUnit& u) { u.SetDirection(At(0.0f, -1.0f)); },
         Same([](const CUnit& u) { return u.GetDirection(); })},
        {"destination", false, [](CUnit& u) { u.BuildPath(At(20.0f, 20.0f)); },
         Same([](const CUnit& u) { return u.GetDestination(); })},
        {"name", false, [](CUnit& u) { u.SetName("Other"); },
         Same([](const CUnit& u) { return u.GetName(); })},
        {"id", false, [](CUnit& u) { u.SetId(40); }, Same([](const CUnit& u) { return u.GetId(); })},
        {"luaRef", false, [](CUnit& u) { u.SetLuaRef(12); },
         Same([](const CUnit& u) { return u.GetLuaRef(); })},
        {"radius", false, [](CUnit& u) { u.SetRadius(5.0f); },
         Same([](const CUnit& u) { return u.GetRadius(); })},
        {"collisionRadiusFactor", false, [](CUnit& u) { u.SetCollisionRadiusFactor(0.5f); },
         Same([](const CUnit& u) { return u.GetCollisionRadiusFactor(); })},
        {"destSpeed", false, [](CUnit& u) { u.SetDestSpeed(2.0f); },
         Same([](const CUnit& u) { return u.GetDestSpeed(); })},
        {"fov", false, [](CUnit& u) { u.SetFov(0.1f); }, Same([](const CUnit& u) { return u.GetFov(); })},
        {"variables", false, [](CUnit& u) { u.SetVariable("mood", "calm"); },
         [](const CUnit& a, const CUnit& b) {
             // A failed lookup leaves its string as it was, so both the result and the text are
             // compared. Source and target differ here as true with "calm" against false with an
             // empty string, while two units without the variable count as equal.
             std::string first, second;
             return a.GetVariable("mood", first) == b.GetVariable("mood", second) && first == second;
         }},
    };
    for (const SettingRow& row : rows)
        row.set(*source);
    // Both fresh units draw the same facing.
    crt::srand(5);
    // This unit is the control: it is built like the target but receives no settings, so it shows
    // what the target's fields held before the copy.
    const CUnit copy;
    // Constructing the control used up draws, so the seed is set again. Otherwise the target would
    // face another way and the direction row would report a change that CopySettings did not make.
    crt::srand(5);
    CUnit target;
    target.CopySettings(*source);
    for (const SettingRow& row : rows) {
        // Equality stands for "was copied", which works only because the source's values differ
        // from a fresh unit's. A row that set the default would look copied in any case.
        const bool arrived = row.same(*source, target);
        EXPECT_EQ(arrived, row.copied) << row.name;
        // Differing from the source is not enough for an unlisted field, since CopySettings could
        // have reset it to some third value. Matching the control rules that out.
        if (!row.copied)
            EXPECT_TRUE(row.same(copy, target)) << row.name << " changed";
    }
}

TEST_F(UnitLifeTest, VariablesAreInsertedReplacedAndLookedUp)
{
    CUnit unit;
    // The text is a sentinel: a failed lookup must return false and leave the caller's string
    // alone.
    std::string value = "untouched";
    EXPECT_FALSE(unit.GetVariable("goal", value));
    EXPECT_EQ(value, "untouched");
    unit.SetVariable("goal", "pond");
    // Setting the same name again replaces the value, so the lookup below yields "tree" and not
    // "pond".
    unit.SetVariable("goal", "tree");
    ASSERT_TRUE(unit.GetVariable("goal", value));
    EXPECT_EQ(value, "tree");
}

TEST_F(UnitLifeTest, CoroutinesAreNamedAfterTheUnitAndResumedWithItsScriptObject)
{
    // The script object is a global table with the unit's name, and the functions are fields of
    // it. Both loop around a yield, so they stay resumable, and they count through self, so the
    // counters in U0 move only if that table is passed in.
    ASSERT_EQ(
        lua.Run(
            "U0 = { steps = 0, other = 0 }\n"
            "function U0.Walk(self) while true do self.steps = self.steps + 1; coroutine.yield() end end\n"
            "function U0.Look(self) while true do self.other = self.other + 1; coroutine.yield() end end\n"),
        "");
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    EXPECT_TRUE(unit->CreateCoroutine(lua.Get(), "Walk"));
    EXPECT_TRUE(unit->AddCoroutine(lua.Get(), "Look"));
    ASSERT_EQ(unit->GetCoroutines().size(), 2u);
    EXPECT_EQ(unit->GetCoroutines()[0].name, "U0_coroutine");
    // The second coroutine gets the number 2 as a suffix, while the first has none. Both names are
    // also Lua globals holding the threads, as the next check shows.
    EXPECT_EQ(unit->GetCoroutines()[1].name, "U0_coroutine2");
    EXPECT_EQ(lua.Run("assert(type(U0_coroutine) == 'thread' and type(U0_coroutine2) == 'thread')"), "");

    // The stack height is taken before the updates because whatever a resume leaves behind would
    // pile up frame after frame. Two updates must leave it where it was.
    const int top = lua_gettop(lua.Get());
    manager->Update(lua.Get());
    manager->Update(lua.Get());
    EXPECT_EQ(lua_gettop(lua.Get()), top);
    // Every update resumes both coroutines once, so two updates bring both counters to 2.
    EXPECT_EQ(lua.Run("assert(U0.steps == 2 and U0.other == 2)"), "");
    EXPECT_NE(unit->GetLuaRef(), -1) << "the first resume keeps a reference to the script object";
}

TEST_F(UnitLifeTest, AFailingCoroutineIsLoggedOnceAndTheNextUnitStillRuns)
{
    // The three scripts end differently: U0 raises an error on its first resume, U1 yields
    // forever, and U2 returns normally after one pass. U0 comes first, so its failure would show
    // if it kept the later units from running.
    ASSERT_EQ(
        lua.Run(
            "U0 = {}\nfunction U0.Think(self) error('lost my way') end\n"
            "U1 = { steps = 0 }\n"
            "function U1.Think(self) while true do self.steps = self.steps + 1; coroutine.yield() end end\n"
            "U2 = { done = 0 }\nfunction U2.Think(self) self.done = self.done + 1 end\n"),
        "");
    for (int index = 0; index < 3; ++index) {
        // The units stand at x = 3, 7 and 11, four apart.
        CUnit* unit = MakeUnit(index, 3.0f + 4.0f * static_cast<float>(index), 5.0f);
        ASSERT_TRUE(unit->CreateCoroutine(lua.Get(), "Think"));
    }
    const LogMark mark;
    for (int frame = 0; frame < 4; ++frame)
        manager->Update(lua.Get());
    // Four frames give one message, so a coroutine that failed is not resumed again. Its entry
    // stays in the unit's list, marked as stopped.
    EXPECT_EQ(mark.Count("Error while updating units (coroutine U0_coroutine).\n"), 1u);
    EXPECT_EQ(mark.Count("lost my way"), 1u);
    // U2's body returned in the first frame; the second resume finds it dead, once.
    EXPECT_EQ(mark.Count("Error while updating units (coroutine U2_coroutine).\n"), 1u);
    EXPECT_EQ(mark.Count("LUA: cannot resume dead coroutine\n"), 1u);
    // U1 was resumed in all four frames. U2's body ran once, and the failed second resume did not
    // run it again.
    EXPECT_EQ(lua.Run("assert(U1.steps == 4 and U2.done == 1)"), "");
    EXPECT_TRUE(manager->GetUnitAt(0)->GetCoroutines()[0].stopped);
    EXPECT_FALSE(manager->GetUnitAt(1)->GetCoroutines()[0].stopped);
}

TEST_F(UnitLifeTest, AMissingFunctionIsLoggedAtCreation)
{
    // The table exists but has no such function, so the failure comes from the function lookup and
    // not from the script object.
    ASSERT_EQ(lua.Run("U0 = {}"), "");
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    const LogMark mark;
    EXPECT_FALSE(unit->CreateCoroutine(lua.Get(), "Nowhere"));
    EXPECT_EQ(mark.Count("Error in CUnit::CreateCoroutine (unit: U0, coroutine: Nowhere).\n"), 1u);
    EXPECT_EQ(mark.Count("LUA: "), 1u);
    // The list grows even though CreateCoroutine returned false, so its size does not tell how
    // many coroutines can run.
    EXPECT_EQ(unit->GetCoroutines().size(), 1u) << "the error value is kept in its place";
}

TEST_F(UnitLifeTest, TheDestructorHidesTheGeometryAndLogsOnlyWithDebugOutput)
{
    // Debug output is on for U0 and stays off for U1, so the two deletions below show both sides
    // of the destructor's logging.
    MakeUnit(0, 5.0f, 5.0f)->SetDebugOutput(true);
    MakeUnit(1, 9.0f, 5.0f);
    const LogMark mark;
    manager->DeleteUnit("U1");
    EXPECT_FALSE(scene->GetGeomObject("Body1")->IsVisible());
    EXPECT_TRUE(scene->GetGeomObject("Body0")->IsVisible());
    EXPECT_EQ(mark.Count("deleted."), 0u);
    // Destroying the manager destroys the units it still holds. The scene belongs to the fixture
    // and lives on, which lets the test look at the geometry afterwards.
    manager.reset();
    const std::string log = mark.NewMessages();
    EXPECT_NE(log.find("\tUnit \"U0\" deleted.\n"), std::string::npos);
    // The manager's message must be the last thing logged, after those of its units: the distance
    // from its start to the end of the log then equals the message's own length. The time stamps
    // were stripped so that they cannot disturb the search.
    EXPECT_EQ(log.size() - log.rfind("Unit manager deleted. \n"),
              std::string("Unit manager deleted. \n").size())
        << log;
    EXPECT_FALSE(scene->GetGeomObject("Body0")->IsVisible());
}

TEST_F(UnitLifeTest, AUnitWithoutObjectsOrManagerIsDestroyedQuietly)
{
    // The unit has no manager, scene object or mesh, so the destructor has to cope without all
    // three. Debug output is on to make it reach the logging as well.
    auto unit = std::make_unique<CUnit>();
    unit->SetDebugOutput(true);
    unit->SetName("Loose");
    const LogMark mark;
    unit.reset();
    EXPECT_EQ(mark.Count("\tUnit \"Loose\" deleted.\n"), 1u);
}

TEST_F(UnitLifeTest, CreateUnitRefusesMissingObjectsAndTakenNames)
{
    // Takes the name U0, which the third case below tries to use again.
    MakeUnit(0, 5.0f, 5.0f);
    struct Case {
        const char* dummy;
        const char* mesh;
        const char* unit;
        const char* text;
    };
    // Every case has one wrong argument and is otherwise valid, so the expected message can come
    // only from that argument.
    const Case cases[] = {
        {"Nowhere", "Body1", "U1", "Error while adding unit. Unit dummy name \"Nowhere\" is incorrect\n"},
        {"Dummy1", "Nothing", "U1", "Error while adding unit. Unit mesh name \"Nothing\" is incorrect\n"},
        {"Dummy1", "Body1", "U0", "Error while adding unit. Unit with name \"U0\" already exist.\n"},
    };
    for (const Case& c : cases) {
        // A new mark per case keeps the messages of earlier cases out of the count.
        const LogMark mark;
        EXPECT_EQ(manager->CreateUnit(c.dummy, c.mesh, c.unit), nullptr) << c.text;
        EXPECT_EQ(mark.Count(c.text), 1u) << mark.NewText();
    }
    EXPECT_EQ(manager->GetUnitCount(), 1);

    // Without a scene the dummy cannot be found, so the message is the one for a wrong dummy name,
    // even though "Dummy1" exists in the fixture's scene.
    UnitManager sceneless(nullptr);
    const LogMark mark;
    EXPECT_EQ(sceneless.CreateUnit("Dummy1", "Body1", "U1"), nullptr);
    EXPECT_EQ(mark.Count("Error while adding unit. Unit dummy name \"Dummy1\" is incorrect\n"), 1u);
    EXPECT_EQ(sceneless.GetResumeRef(), -1);
}

TEST_F(UnitLifeTest, DeletingKeepsTheOthersInIdOrder)
{
    for (int index = 0; index < 3; ++index)
        MakeUnit(index, 3.0f + 4.0f * static_cast<float>(index), 5.0f);
    // Deleting the first unit moves the others down: U1 goes from index 1 to 0 and U2 from 2 to 1.
    // An index held across a deletion therefore no longer names the same unit.
    manager->DeleteUnit("U0");
    ASSERT_EQ(manager->GetUnitCount(), 2);
    EXPECT_EQ(manager->GetUnitAt(0)->GetName(), "U1");
    EXPECT_EQ(manager->GetUnitAt(1)->GetName(), "U2");
    // With two units left, index 2 is just past the end. It and a negative index give null.
    EXPECT_EQ(manager->GetUnitAt(2), nullptr);
    EXPECT_EQ(manager->GetUnitAt(-1), nullptr);
    EXPECT_EQ(manager->FindUnit("U0"), nullptr);

    const LogMark mark;
    // Deleting an unknown name is reported in the log and leaves the list alone.
    manager->DeleteUnit("U0");
    EXPECT_EQ(mark.Count("Error while deleting unit. No unit with name. \"U0\"\n"), 1u);
}

TEST_F(UnitLifeTest, RemoveUnitLetsGoWithoutDeleting)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    manager->RemoveUnit(unit);
    EXPECT_EQ(manager->GetUnitCount(), 0);
    // After RemoveUnit the caller owns the unit, so the test takes it into a unique_ptr. Reading
    // the name through it shows that the object was not deleted.
    std::unique_ptr<CUnit> kept(unit);
    EXPECT_EQ(kept->GetName(), "U0");
    // Cuts the link to the manager before the unit is destroyed at the end of the scope, so the
    // destructor runs as for a unit that has none.
    kept->SetManager(nullptr);
}

TEST_F(UnitLifeTest, OccupancyIsHorizontalAndNearestTakesTheFirstOfEqualDistances)
{
    // The units lie on one line with centre 3 away from both neighbours, which makes the tie
    // needed for GetNearestUnit.
    CUnit* centre = MakeUnit(0, 10.0f, 10.0f);
    CUnit* east = MakeUnit(1, 13.0f, 10.0f);
    CUnit* west = MakeUnit(2, 7.0f, 10.0f);
    // Radii 1 + 1: closer than 2 horizontally is occupied, whatever the height.
    EXPECT_TRUE(manager->IsPositionOccupied(At(14.9f, 10.0f, 50.0f), centre));
    // The position is exactly 2 from east at x = 13, and touching does not count as occupied. At
    // 14.9 above, the distance was 1.9.
    EXPECT_FALSE(manager->IsPositionOccupied(At(15.0f, 10.0f), centre));
    EXPECT_FALSE(manager->IsPositionOccupied(At(13.0f, 10.0f), east)) << "the unit itself does not count";
    EXPECT_FALSE(manager->IsUnitOverlapping(centre));
    // This leaves 1.5 between centre and east, less than the two radii together, so they overlap.
    // The unit is put back afterwards to restore the tie.
    east->ForceSetPosition(At(11.5f, 10.0f));
    EXPECT_TRUE(manager->IsUnitOverlapping(centre));
    east->ForceSetPosition(At(13.0f, 10.0f));
    // East and west are both 3 away, and east was created first, so it wins.
    EXPECT_EQ(manager->GetNearestUnit(centre), east);
    EXPECT_EQ(manager->GetNearestUnit(west), centre);
    manager->DeleteUnit("U1");
    manager->DeleteUnit("U2");
    // With no other unit left the result is null: a unit is not its own nearest neighbour.
    EXPECT_EQ(manager->GetNearestUnit(centre), nullptr);
}

TEST_F(UnitLifeTest, RandomCollectionPositionsComeFromTheNet)
{
    // The collection receives a single node, so the random choice has one possible outcome and can
    // be compared exactly.
    net->GetNet().AddNodeToCollection("Pond", net->GetNode(4, 6));
    const D3DXVECTOR3 expected = net->GetNode(4, 6)->GetPosition();
    ExpectNear(manager->GetRandomCollectionPosition("Pond"), expected, 0.0f);
    // An unknown collection name yields the origin, which a caller cannot tell apart from a node
    // that really lies there.
    ExpectNear(manager->GetRandomCollectionPosition("Desert"), At(0.0f, 0.0f), 0.0f);
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    ExpectNear(unit->GetRandomSurfacePositionCollection("Pond"), expected, 0.0f);
}

TEST_F(UnitLifeTest, SettingsForAllUnitsReachEveryUnit)
{
    CUnit* first = MakeUnit(0, 5.0f, 5.0f);
    CUnit* second = MakeUnit(1, 9.0f, 5.0f);
    // The units already exist when these setters run, so the manager has to pass the values on to
    // them.
    manager->OutputDebugInfo(true);
    manager->SetBoundingBoxScale(2.0f);
    manager->SetUsageFrustumCulling(true);
    for (const CUnit* unit : {first, second}) {
        EXPECT_TRUE(unit->GetDebugOutput());
        EXPECT_TRUE(unit->GetUseFrustumCulling());
        // Corners 0 and 6 are opposite ends of a box with sides of 4, centred on (0, 0, 1). At
        // scale 2 this fits a box with sides of 2 standing on z = 0 and grown about its own
        // centre, which is why the bottom sinks to -1.
        ExpectNear(unit->GetBoundingBoxCorners()[0], At(-2.0f, -2.0f, -1.0f), 1e-6f);
        ExpectNear(unit->GetBoundingBoxCorners()[6], At(2.0f, 2.0f, 3.0f), 1e-6f);
    }
    EXPECT_TRUE(manager->GetOutputDebugInfo());
    // A unit with debug output logs its own destruction, so the flag is cleared before the fixture
    // takes the units down.
    first->SetDebugOutput(false);
    second->SetDebugOutput(false);
}

} // namespace
