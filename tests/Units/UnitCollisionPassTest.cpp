// The manager's look-ahead for meeting units: which pairs get a record, who steps aside
// or slows down, how long a record lasts, waiting for a unit that resolves on its own,
// and records of units that leave the manager.
#include "Units/UnitCollision.h"
#include "Units/UnitSceneFixture.h"

#include "Engine/Graphics/DebugInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using UnitsTest::At;
using UnitsTest::ExpectNear;

// Puts units on straight paths and drives the manager's pass by hand: DetectCollisions foresees
// which pairs will meet and lists a record for each, then DropResolvedCollisions carries the
// records through their states, turns or slows a unit, and erases a record that is done. The order
// matters, because a record found by the first call is acted on by the second. Tests set the clock
// between calls, so the age of a record is exact. With both radii at 0.5, a pair meets when its
// centres come within 1.0.
constexpr float kRadius = 0.5f;

class UnitCollisionPassTest : public UnitsTest::UnitSceneFixture {
protected:
    // Unit `index` on a straight path from `from` to `to`, facing along it.
    CUnit* Walker(int index, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float speed = 1.0f)
    {
        CUnit* unit = MakeUnit(index, from.x, from.y);
        unit->SetRadius(kRadius);
        unit->SetSpeed(speed);
        unit->MoveTo(to);
        // The facing is set from the line of travel because left and right are taken from it:
        // heading for +x, the right-hand side is -y.
        unit->SetDirection(UnitMath::Normalised(to - from));
        return unit;
    }

    UnitCollision& OnlyRecord()
    {
        // The reference points into the manager's list, so it may be read only while the record is
        // still listed. Tests that expect the record to go check the list instead.
        EXPECT_EQ(manager->GetCollisions().size(), 1u);
        return *manager->GetCollisions().front();
    }

    // Where the detour path begins.
    static D3DXVECTOR3 PathStart(CUnit& unit)
    {
        // Distance 0 is the start of whichever path the unit has now, which during a detour is the
        // side-stepped point and not the unit's own position.
        float start = 0.0f;
        D3DXVECTOR3 point = unit.GetPosition();
        EXPECT_TRUE(unit.GetPath().GetPosition(start, point));
        return point;
    }
};

TEST_F(UnitCollisionPassTest, PairsAreRecordedOnlyWhenTheyComeWithinTheirRadii)
{
    struct Case {
        float apart;
        float speed;
        bool recorded;
    };
    // Four apart at speed 1 the look-ahead ends 1.07 apart. At speed 27 the gap closes by
    // 1.8 a step: from 19 it passes 1.0 and -0.8, a meeting; 25 apart is past 20 radius
    // sums, so the pair is never stepped although it would meet at -0.2.
    const Case cases[] = {
        {3.0f, 1.0f, true}, {4.0f, 1.0f, false}, {19.0f, 27.0f, true}, {25.0f, 27.0f, false}};
    // Both units are deleted at the end of a round, so indices 0 and 1 can be used again and the
    // next count starts from an empty list.
    for (const Case& pair : cases) {
        SCOPED_TRACE(pair.apart);
        const float startX = 2.0f;
        // The goals lie past each other's start, even at 25 apart, where b starts at x 27 and a
        // heads for 28. The pair is therefore head-on in every case.
        CUnit* a = Walker(0, At(startX, 5.0f), At(28.0f, 5.0f), pair.speed);
        CUnit* b = Walker(1, At(startX + pair.apart, 5.0f), At(0.0f, 5.0f), pair.speed);
        manager->DetectCollisions();
        EXPECT_EQ(manager->GetCollisions().size(), pair.recorded ? 1u : 0u);
        // A second pass over the unchanged scene must recognise the listed pair and not add it
        // again.
        manager->DetectCollisions();
        EXPECT_EQ(manager->GetCollisions().size(), pair.recorded ? 1u : 0u) << "one record a pair";
        manager->DeleteUnit(a->GetName());
        manager->DeleteUnit(b->GetName());
    }
}

// At equal speeds unit A makes way. The units start 3 apart and close evenly, so they meet halfway
// at x 6.5, and A's 1.5 to that point at speed 1 gives the duration of 1.5.
TEST_F(UnitCollisionPassTest, HeadOnTheEqualOrSlowerUnitStepsAsideToItsRight)
{
    CUnit* a = Walker(0, At(5.0f, 5.0f), At(15.0f, 5.0f));
    CUnit* b = Walker(1, At(8.0f, 5.0f), At(0.0f, 5.0f));
    manager->DetectCollisions();
    UnitCollision& record = OnlyRecord();
    EXPECT_EQ(record.unitA, a);
    EXPECT_EQ(record.unitB, b);
    ExpectNear(record.point, At(6.5f, 5.0f), 1e-3f);
    EXPECT_EQ(record.state, UnitCollision::kNew);
    // The pair is asked for in the opposite order to the record's unitA and unitB, as the lookup
    // must not depend on order.
    EXPECT_TRUE(manager->IsPairListed(b, a));

    // The clock moves after detection, so a startTime of 2 shows that the record's time runs from
    // when it is resolved, not from when it was found.
    SetClock(2.0f);
    manager->DropResolvedCollisions();
    EXPECT_EQ(record.state, UnitCollision::kResolving);
    EXPECT_FLOAT_EQ(record.startTime, 2.0f);
    EXPECT_NEAR(record.duration, 1.5f, 1e-3f);
    EXPECT_TRUE(a->IsDetourActive());
    EXPECT_EQ(a->GetState(), UnitState::Resolve);
    // A faces +x, so its right is -y: the detour begins 1.0, the sum of the radii, to the side of
    // (5, 5).
    ExpectNear(PathStart(*a), At(5.0f, 4.0f), 1e-3f);
    EXPECT_FALSE(b->IsDetourActive());
}

TEST_F(UnitCollisionPassTest, TheSideStepFallsBackWhereTheNetEnds)
{
    // The field detouring is an index into the pair, so 1 - detouring is the unit that must keep
    // its path.
    struct Case {
        const char* what;
        float y;
        float speedB;
        int detouring;
        D3DXVECTOR3 detourStart;
    };
    // The net's cells run from y 0 to 29: below the bottom row there is no ground.
    const Case cases[] = {
        {"the faster one steps right", 5.0f, 2.0f, 1, At(8.0f, 6.0f)},
        {"no ground to the right: left", 0.0f, 1.0f, 0, At(5.0f, 1.0f)},
        {"the faster one, no ground to its right: left", 29.0f, 2.0f, 1, At(8.0f, 28.0f)},
    };
    // B faces -x, so its right is +y. From y 5 it steps to 6, but from y 29 the step would land on
    // 30, off the net, and it goes to 28 instead. A at y 0 would land on -1 and goes to 1.
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        CUnit* pair[] = {Walker(0, At(5.0f, step.y), At(15.0f, step.y)),
                         Walker(1, At(8.0f, step.y), At(0.0f, step.y), step.speedB)};
        manager->DetectCollisions();
        manager->DropResolvedCollisions();
        CUnit& mover = *pair[step.detouring];
        EXPECT_TRUE(mover.IsDetourActive());
        EXPECT_FALSE(pair[1 - step.detouring]->IsDetourActive());
        ExpectNear(PathStart(mover), step.detourStart, 1e-3f);
        manager->DeleteUnit(pair[0]->GetName());
        manager->DeleteUnit(pair[1]->GetName());
    }
}

// The paths cross at (7, 5), which A reaches after 1.8 and B after 2.0. B comes later, so it is
// halved to 0.5 while A keeps its speed, and neither leaves its path.
TEST_F(UnitCollisionPassTest, CrossingSlowsTheLaterUnitUntilTheRecordsDuration)
{
    CUnit* a = Walker(0, At(5.2f, 5.0f), At(15.0f, 5.0f));
    CUnit* b = Walker(1, At(7.0f, 3.0f), At(7.0f, 15.0f));
    manager->DetectCollisions();
    UnitCollision& record = OnlyRecord();
    manager->DropResolvedCollisions();
    EXPECT_EQ(record.state, UnitCollision::kResolving);
    EXPECT_FLOAT_EQ(b->GetSpeed(), 0.5f) << "B is further from the meeting point";
    EXPECT_FLOAT_EQ(a->GetSpeed(), 1.0f);
    EXPECT_FALSE(a->IsDetourActive() || b->IsDetourActive());
    const float duration = record.duration;
    // The distance equals a time because B's undisturbed speed is 1. Reckoned at the slowed 0.5,
    // the duration would be twice as long.
    EXPECT_NEAR(duration, UnitsTest::Distance(record.point, b->GetPosition()), 1e-4f);

    // Past one second the meeting is still foreseen at the undisturbed speeds.
    SetClock(1.1f);
    manager->DropResolvedCollisions();
    ASSERT_EQ(manager->GetCollisions().size(), 1u);
    // Just past the duration the record goes even though the paths still cross, and B gets its
    // full speed back with it.
    SetClock(duration + 0.01f);
    manager->DropResolvedCollisions();
    EXPECT_TRUE(manager->GetCollisions().empty());
    EXPECT_FLOAT_EQ(b->GetSpeed(), 1.0f);
    EXPECT_FALSE(b->IsSpeedHeld());
}

TEST_F(UnitCollisionPassTest, ARecordEndsAfterASecondOnceNoMeetingIsForeseen)
{
    Walker(0, At(5.2f, 5.0f), At(15.0f, 5.0f));
    CUnit* b = Walker(1, At(7.0f, 3.0f), At(7.0f, 15.0f));
    manager->DetectCollisions();
    manager->DropResolvedCollisions();
    // Moving B to the far corner leaves no meeting to foresee. The record still stands at 0.9 and
    // goes at 1.05, before its duration has run out.
    b->ForceSetPosition(At(28.0f, 28.0f));
    SetClock(0.9f);
    manager->DropResolvedCollisions();
    EXPECT_EQ(manager->GetCollisions().size(), 1u) << "the first second always stands";
    SetClock(1.05f);
    manager->DropResolvedCollisions();
    EXPECT_TRUE(manager->GetCollisions().empty());
    EXPECT_FLOAT_EQ(b->GetSpeed(), 1.0f);
}

TEST_F(UnitCollisionPassTest, AWaitingRecordWaitsForTheResolvingUnit)
{
    CUnit* a = Walker(0, At(5.0f, 5.0f), At(15.0f, 5.0f));
    CUnit* b = Walker(1, At(8.0f, 5.0f), At(0.0f, 5.0f));
    manager->DetectCollisions();
    UnitCollision& record = OnlyRecord();
    // A is put in Resolve by hand before the record is first handled, so the record waits for A
    // instead of starting a manoeuvre of its own, and B is stopped.
    a->SetState(UnitState::Resolve);
    manager->DropResolvedCollisions();
    EXPECT_EQ(record.state, UnitCollision::kWaiting);
    EXPECT_FLOAT_EQ(b->GetSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(a->GetSpeed(), 1.0f) << "the resolving unit goes on";
    manager->DropResolvedCollisions();
    EXPECT_EQ(record.state, UnitCollision::kWaiting);

    // Still heading for each other at their undisturbed speeds: new again.
    a->SetState(UnitState::Moving);
    manager->DropResolvedCollisions();
    EXPECT_EQ(record.state, UnitCollision::kNew);

    // The same wait is set up again to reach the other way out: with B far off when A is done, the
    // record is erased and not made new.
    a->SetState(UnitState::Resolve);
    manager->DropResolvedCollisions();
    ASSERT_EQ(record.state, UnitCollision::kWaiting);
    a->SetState(UnitState::Moving);
    b->ForceSetPosition(At(28.0f, 28.0f));
    manager->DropResolvedCollisions();
    EXPECT_TRUE(manager->GetCollisions().empty());
    EXPECT_FLOAT_EQ(b->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(a->GetSpeed(), 1.0f);
}

TEST_F(UnitCollisionPassTest, AUnitLeavingTheManagerTakesItsRecords)
{
    Walker(0, At(5.0f, 5.0f), At(15.0f, 5.0f));
    Walker(1, At(8.0f, 5.0f), At(0.0f, 5.0f));
    CUnit* c = Walker(2, At(5.0f, 15.0f), At(15.0f, 15.0f));
    CUnit* d = Walker(3, At(8.0f, 15.0f), At(0.0f, 15.0f));
    manager->DetectCollisions();
    ASSERT_EQ(manager->GetCollisions().size(), 2u);

    manager->DeleteUnit("U1");
    ASSERT_EQ(manager->GetCollisions().size(), 1u);
    EXPECT_EQ(manager->GetCollisions().front()->unitA, c);

    // RemoveUnit hands the unit back without destroying it, so the test takes ownership and
    // destroys it at once. A record still pointing at d would then dangle in the two passes below.
    manager->RemoveUnit(d);
    std::unique_ptr<CUnit> released(d);
    released.reset();
    EXPECT_TRUE(manager->GetCollisions().empty());
    manager->DropResolvedCollisions();
    manager->DetectCollisions();
    EXPECT_TRUE(manager->GetCollisions().empty());
}

TEST_F(UnitCollisionPassTest, AUnitLeavingTheManagerReleasesTheUnitWaitingForIt)
{
    CUnit* a = Walker(0, At(5.0f, 5.0f), At(15.0f, 5.0f));
    CUnit* b = Walker(1, At(8.0f, 5.0f), At(0.0f, 5.0f));
    manager->DetectCollisions();
    a->SetState(UnitState::Resolve);
    manager->DropResolvedCollisions();
    ASSERT_FLOAT_EQ(b->GetSpeed(), 0.0f);

    // B's stop is undone by the deletion itself, with no further pass. Otherwise B would stand
    // still for a unit that no longer exists.
    manager->DeleteUnit(a->GetName());
    EXPECT_TRUE(manager->GetCollisions().empty());
    EXPECT_FLOAT_EQ(b->GetSpeed(), 1.0f);
    EXPECT_FALSE(b->IsSpeedHeld());
}

TEST_F(UnitCollisionPassTest, TheFrameRunsThePassOnlyWhileTheSwitchIsOn)
{
    CUnit* a = Walker(0, At(5.0f, 5.0f), At(15.0f, 5.0f));
    Walker(1, At(8.0f, 5.0f), At(0.0f, 5.0f));
    manager->Update(lua.Get());
    EXPECT_TRUE(manager->GetCollisions().empty());
    SetUnitCollisionsEnabled(true);
    manager->Update(lua.Get());
    EXPECT_EQ(OnlyRecord().state, UnitCollision::kResolving) << "found and resolved in one frame";
    EXPECT_TRUE(a->IsDetourActive());
}

TEST_F(UnitCollisionPassTest, RecordsAreDrawnAsConesJoinedToTheirUnits)
{
    CUnit* a = Walker(0, At(5.0f, 5.0f), At(15.0f, 5.0f));
    Walker(1, At(8.0f, 5.0f), At(0.0f, 5.0f));
    manager->DetectCollisions();
    const D3DXVECTOR3 point = OnlyRecord().point;
    CDebugInfo overlay;
    // Looks for a line vertex at the place with exactly this colour, so the tests do not depend on
    // the order in which the lines are drawn.
    const auto drawnAt = [&overlay](const D3DXVECTOR3& where, D3DCOLOR colour) {
        for (const SimpleMesh::TVertex& vertex : overlay.GetLines().GetVertices())
            if (UnitsTest::Distance(At(vertex.x, vertex.y, vertex.z), where) < 1e-4f &&
                vertex.color == colour)
                return true;
        return false;
    };
    const D3DXVECTOR3 tip = point + At(0.0f, 0.0f, 1.0f);
    const D3DXVECTOR3 lift(0.0f, 0.0f, 0.5f);
    manager->DebugDrawCollisions(overlay);
    EXPECT_TRUE(drawnAt(tip, 0xFFFFFF00u)) << "new: yellow";
    EXPECT_TRUE(drawnAt(a->GetPosition() + lift, 0xFFFFFFFFu));
    EXPECT_TRUE(drawnAt(point + lift, 0xFFFFFFFFu));
    // Clearing the overlay leaves just the second drawing, made after the record went from new to
    // resolving.
    overlay.Reset();
    manager->DropResolvedCollisions();
    manager->DebugDrawCollisions(overlay);
    EXPECT_TRUE(drawnAt(tip, 0xFFFF0000u)) << "resolving: red";
}

} // namespace
