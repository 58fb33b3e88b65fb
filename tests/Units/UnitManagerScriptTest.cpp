// Units that scripts make through "UnitManager": their script objects, their coroutines,
// and who deletes them (run under the address sanitizer, a double deletion fails here).
#include "Units/UnitScriptFixture.h"

#include <string>

namespace {

using UnitsTest::LogMark;
using UnitsTest::UnitScriptFixture;

class UnitManagerScriptTest : public UnitScriptFixture {
protected:
    // The base fixture comes first because Run needs the Lua state it prepares. Run answers an
    // empty string on success, so a script error shows up as text. Count yields after each
    // increment, which makes one resume equal to one turn.
    void SetUp() override
    {
        UnitScriptFixture::SetUp();
        // Each AI counts its turns in a global of its own.
        ASSERT_EQ(Run("turns = {}\n"
                      "function Unit:Count()\n"
                      "  local name = self:GetName()\n"
                      "  while true do turns[name] = (turns[name] or 0) + 1; coroutine.yield() end\n"
                      "end"),
                  "");
    }

    // A unit that has not run has no entry in the table; "or 0" turns that nil into a number.
    double Turns(const std::string& name) { return Number("turns['" + name + "'] or 0"); }
    void Update() { manager->Update(lua.Get()); }
};

// The returned value and the global of the unit's name are the same object. Adding merely prepares
// the coroutine: the count is 0 until the first update and then grows by one with each.
TEST_F(UnitManagerScriptTest, AddUnitAnswersTheGlobalAndTheAIRunsAtTheNextUpdate)
{
    ASSERT_EQ(Run("answer = Manager:AddUnit('Dummy0', 'Body0', 'Walker', 'Count')"), "");
    EXPECT_EQ(Text("rawequal(answer, Walker)"), "true");
    EXPECT_EQ(Text("tostring(Walker):sub(1, 4)"), "\"Unit\"");
    const CUnit* unit = manager->FindUnit("Walker");
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit->GetLuaRef(), LUA_REFNIL);
    EXPECT_EQ(Turns("Walker"), 0.0);
    Update();
    EXPECT_EQ(Turns("Walker"), 1.0);
    Update();
    EXPECT_EQ(Turns("Walker"), 2.0);
}

// The answer is read from the global at the time of the call, so after the script stores 5 there,
// it gets 5 back. The name must still belong to a listed unit, otherwise the result is nil with a
// log line.
TEST_F(UnitManagerScriptTest, GetUnitAnswersWhatTheNameGlobalHoldsNow)
{
    AddScriptUnit(0, "Walker", "Count");
    EXPECT_EQ(Text("rawequal(Manager:GetUnit('Walker'), Walker)"), "true");
    ASSERT_EQ(Run("Walker = 5"), "");
    EXPECT_EQ(Text("Manager:GetUnit('Walker')"), "5.000000");
    const LogMark mark;
    EXPECT_EQ(Text("Manager:GetUnit('Nobody')"), "nil");
    EXPECT_EQ(mark.NewMessages(), "Error at function UnitManager::GetUnit no unit with name Nobody.\n");
}

// The script's clone call reports success as a boolean. With an empty function name it stops
// before anything is made, so the same postfix is still free for the second call.
TEST_F(UnitManagerScriptTest, CloneNeedsAnAIFunctionName)
{
    AddScriptUnit(0, "Walker", "Count");
    const LogMark mark;
    EXPECT_EQ(Text("Manager:Clone('Walker', '_c', '')"), "false");
    EXPECT_EQ(
        mark.NewMessages(),
        "Error at function UnitManager::Clone bad AI function name (AI function name is empty string).\n");
    EXPECT_EQ(manager->GetUnitCount(), 1);

    EXPECT_EQ(Text("Manager:Clone('Walker', '_c', 'Count')"), "true");
    EXPECT_EQ(Text("Walker_c:GetRootDummyName()"), "\"Dummy0_c\"");
    Update();
    EXPECT_EQ(Turns("Walker_c"), 1.0);
}

// Lua converts numbers to strings where a string is wanted, so 123 finds the unit "123". As that
// is not a valid identifier, the script has to reach the global through _G.
TEST_F(UnitManagerScriptTest, DeleteUnitTakesANumberAsTheName)
{
    AddScriptUnit(0, "123", "Count");
    ASSERT_EQ(Run("Manager:DeleteUnit(123)"), "");
    EXPECT_EQ(manager->FindUnit("123"), nullptr);
    // Its script object no longer reaches the unit.
    EXPECT_NE(Run("_G['123']:GetName()"), "");
}

// The variable "kept" holds the script object beyond the deletion, so its finalizer has still to
// run when the state closes. By then it must no longer refer to the unit, which the failing
// GetName call already shows.
TEST_F(UnitManagerScriptTest, ADeletedUnitIsNotDeletedAgainByTheCollector)
{
    ASSERT_EQ(Run("kept = Manager:AddUnit('Dummy0', 'Body0', 'Walker', 'Count')"), "");
    ASSERT_EQ(Run("Manager:DeleteUnit('Walker'); collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(manager->GetUnitCount(), 0);
    EXPECT_NE(Run("kept:GetName()"), "");
    // The rest happens when the fixture closes the state.
}

// The global is not what keeps the unit alive: after it is cleared and the collector has run
// twice, the unit is still found and its coroutine still gets its turn.
TEST_F(UnitManagerScriptTest, AUnitWhoseGlobalIsOverwrittenStaysAliveAndListed)
{
    AddScriptUnit(0, "Walker", "Count");
    ASSERT_EQ(Run("Walker = nil; collectgarbage(); collectgarbage()"), "");
    ASSERT_NE(manager->FindUnit("Walker"), nullptr);
    Update();
    EXPECT_EQ(Turns("Walker"), 1.0);
    EXPECT_EQ(manager->FindUnit("Walker")->GetName(), "Walker");
}

// The deletion happens while the unit's own coroutine is running, and the update has to finish
// that turn and go on. Stayer comes later in the list and must get exactly one turn in this
// update, neither skipped nor repeated.
TEST_F(UnitManagerScriptTest, AUnitDeletingItselfFromItsCoroutineLeavesAtOnce)
{
    ASSERT_EQ(Run("function Unit:Leave()\n"
                  "  Manager:DeleteUnit(self:GetName())\n"
                  "  seen = Manager:GetUnit(self:GetName())\n"
                  "  coroutine.yield()\n"
                  "end"),
              "");
    AddScriptUnit(0, "Leaver", "Leave");
    AddScriptUnit(1, "Stayer", "Count");
    const LogMark mark;
    Update();
    EXPECT_EQ(manager->FindUnit("Leaver"), nullptr);
    EXPECT_EQ(manager->GetUnitCount(), 1);
    // Not listed for the rest of its own turn either.
    EXPECT_EQ(Text("seen"), "nil");
    EXPECT_EQ(mark.Count("Error at function UnitManager::GetUnit no unit with name Leaver.\n"), 1U);
    EXPECT_EQ(Turns("Stayer"), 1.0);
    Update();
    EXPECT_EQ(Turns("Stayer"), 2.0);
}

// Remover was added first and runs first, so Later is gone before its turn comes. An update that
// walked an old list of units would still reach it.
TEST_F(UnitManagerScriptTest, AUnitDeletedByAnotherDuringTheUpdateMissesItsTurn)
{
    ASSERT_EQ(Run("function Unit:Remove()\n"
                  "  Manager:DeleteUnit('Later')\n"
                  "  while true do coroutine.yield() end\n"
                  "end"),
              "");
    AddScriptUnit(0, "Remover", "Remove");
    AddScriptUnit(1, "Later", "Count");
    Update();
    EXPECT_EQ(manager->FindUnit("Later"), nullptr);
    EXPECT_EQ(Turns("Later"), 0.0);
}

// Child joins while the update is under way, so its count stays 0 until the following update.
TEST_F(UnitManagerScriptTest, AUnitAddedDuringTheUpdateRunsFromTheNextOne)
{
    ASSERT_EQ(Run("function Unit:Spawn()\n"
                  "  Manager:AddUnit('Dummy1', 'Body1', 'Child', 'Count')\n"
                  "  while true do coroutine.yield() end\n"
                  "end"),
              "");
    AddScriptUnit(0, "Parent", "Spawn");
    Update();
    ASSERT_NE(manager->FindUnit("Child"), nullptr);
    EXPECT_EQ(Turns("Child"), 0.0);
    Update();
    EXPECT_EQ(Turns("Child"), 1.0);
}

TEST_F(UnitManagerScriptTest, TheUnitConstructorMustMakeANewUnit)
{
    AddScriptUnit(0, "Walker", "Count");
    ASSERT_EQ(Run("RealUnit = Unit"), "");
    const std::string text = "Error while adding unit. Unit script object was not made.\n";
    for (const char* replacement : {"setmetatable({}, {__call = function() return 'no unit' end})",
                                    "setmetatable({}, {__call = function() return Walker end})",
                                    "setmetatable({}, {__call = function() error('no units today') end})"}) {
        SCOPED_TRACE(replacement);
        ASSERT_EQ(Run(std::string("Unit = ") + replacement), "");
        const LogMark mark;
        EXPECT_EQ(Text("Manager:AddUnit('Dummy1', 'Body1', 'Other', 'Count')"), "nil");
        EXPECT_EQ(mark.Count(text), 1U);
        EXPECT_EQ(manager->GetUnitCount(), 1);
    }
    // The real class is put back, and Walker must still answer although one replacement offered it
    // as a new unit.
    ASSERT_EQ(Run("Unit = RealUnit"), "");
    EXPECT_EQ(Text("Walker:GetName()"), "\"Walker\"");
}

// A call from the host makes the same script object as a call from a script, and an error raised
// inside comes back as nullptr instead of escaping.
TEST_F(UnitManagerScriptTest, TheHostsAddUnitRunsAsAProtectedScriptCall)
{
    CUnit* unit = manager->AddUnit("Dummy0", "Body0", "Host", "Count");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Text("Host:GetName()"), "\"Host\"");
    Update();
    EXPECT_EQ(Turns("Host"), 1.0);

    // A script that forbids new globals makes storing the unit's global raise.
    ASSERT_EQ(Run("setmetatable(_G, {__newindex = function() error('no new globals') end})"), "");
    // Lua calls __newindex only for keys that are absent, so it is the new name "Refused" that
    // triggers the error. Afterwards the unit must not be listed and the Lua stack must be empty
    // again.
    const LogMark mark;
    EXPECT_EQ(manager->AddUnit("Dummy1", "Body1", "Refused", "Count"), nullptr);
    EXPECT_NE(mark.NewMessages().find("LUA: "), std::string::npos);
    EXPECT_EQ(manager->FindUnit("Refused"), nullptr);
    EXPECT_EQ(lua_gettop(lua.Get()), 0);
    ASSERT_EQ(Run("setmetatable(_G, nil); collectgarbage()"), "");
}

// The manager goes while the script still holds the object in two variables. The object must stop
// working but stay collectable, so both variables are cleared only after the manager is gone.
TEST_F(UnitManagerScriptTest, TheManagerDetachesItsUnitsWhenItGoes)
{
    ASSERT_EQ(Run("kept = Manager:AddUnit('Dummy0', 'Body0', 'Walker', 'Count')"), "");
    manager.reset();
    EXPECT_NE(Run("kept:GetName()"), "");
    ASSERT_EQ(Run("kept = nil; Walker = nil; collectgarbage(); collectgarbage()"), "");
}

TEST_F(UnitManagerScriptTest, PathMethodsReachTheManager)
{
    ASSERT_EQ(Run("Manager:AddCustomPathPoint(0, 0, 0); Manager:AddCustomPathPoint(10, 0, 0)\n"
                  "Manager:BuildCustomPath('Line', 'Points')"),
              "");
    EXPECT_NEAR(Number("Manager:GetCustomPathLength('Line')"), 10.0, 1e-4);
    ASSERT_EQ(Run("Manager:SetPathLoop('Line', true)"), "");
    EXPECT_TRUE(manager->GetCustomPath("Line")->GetLoop());
}

} // namespace
