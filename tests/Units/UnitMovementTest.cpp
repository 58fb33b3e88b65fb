// The speed profile and the path steps a unit's script calls once a frame.
#include "Units/UnitSceneFixture.h"

#include "Units/SpeedProfile.h"

namespace {

using namespace UnitsTest;

class UnitMovementTest : public UnitSceneFixture {};

// On a total of 100 the speed climbs from 1 to 10 over the first 10 and falls back over the last
// 10: at 5 it is 1 + 9 * 5 / 10 = 5.5. A total of 10 is shorter than both ramps together, yet the
// slope still uses the full length, so 2.5 from either end gives 1 + 9 * 2.5 / 10 = 3.25.
TEST(SpeedProfileTest, RisesHoldsAndFallsOverTheTwoLengths)
{
    struct Case {
        float total;
        float progress;
        float speed;
    };
    const Case cases[] = {
        {100.0f, 0.0f, 1.0f},   {100.0f, 5.0f, 5.5f},   {100.0f, 10.0f, 10.0f},
        {100.0f, 50.0f, 10.0f}, {100.0f, 90.0f, 10.0f}, {100.0f, 100.0f, 1.0f},
        {10.0f, 2.5f, 3.25f},   {10.0f, 7.5f, 3.25f},   {10.0f, 5.0f, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SpeedProfile(10.0f, 1.0f, 10.0f, 10.0f, c.progress, c.total), c.speed)
            << "at " << c.progress << " of " << c.total;
}

// Each update adds the same step of 4.05 until the target would be passed: 9.1 + 4.05 is above 10,
// so the speed stops at 10. With the deceleration distance at 20 the step down is 2.025, giving
// 7.975, and the next one stops at 7.
TEST_F(UnitMovementTest, ManualAccelerationStepsTowardTheTargetSpeedAndStopsOnIt)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    SetFrameTime(1.0f);
    unit->SetUseAcceleration(true);
    EXPECT_TRUE(unit->SetAccelerationType("Manual"));
    unit->SetSpeed(1.0f);
    unit->SetDestSpeed(10.0f);
    const float rising[] = {5.05f, 9.1f, 10.0f, 10.0f};
    for (float expected : rising) {
        unit->UpdateSpeed();
        EXPECT_FLOAT_EQ(unit->GetSpeed(), expected);
    }
    unit->SetDecelerationDist(20.0f);
    unit->SetDestSpeed(7.0f);
    unit->UpdateSpeed();
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 7.975f);
    unit->UpdateSpeed();
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 7.0f);
}

// Distances below 0.1, negative ones included, are raised to 0.1. Turning acceleration off puts
// the speed at the maximum at once, here from 3 to 12, and a type name with the wrong case leaves
// the current type as it was.
TEST_F(UnitMovementTest, AccelerationSettingsKeepTheirLimits)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    unit->SetAccelerationDist(0.01f);
    unit->SetDecelerationDist(-3.0f);
    EXPECT_FLOAT_EQ(unit->GetAccelerationDist(), 0.1f);
    EXPECT_FLOAT_EQ(unit->GetDecelerationDist(), 0.1f);
    unit->SetUseAcceleration(true);
    unit->SetSpeed(3.0f);
    unit->SetMaxSpeed(12.0f);
    unit->SetUseAcceleration(false);
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 12.0f);

    const LogMark mark;
    EXPECT_FALSE(unit->SetAccelerationType("automatic"));
    EXPECT_EQ(unit->GetAccelerationType(), AccelerationType::Automatic);
    EXPECT_EQ(mark.NewMessages(),
              "Error at function CUnit::SetAccelerationType, bad acceleration type, only valid "
              "values are (Automatic, Manual).\n");
}

TEST_F(UnitMovementTest, FollowPathWalksTheNetToTheDestination)
{
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    const D3DXVECTOR3 goal = At(12.0f, 2.0f);
    unit->FollowPath(goal);
    EXPECT_FALSE(unit->OnPosition());
    // The first call only plans.
    ExpectNear(unit->GetPosition(), At(2.0f, 2.0f), 0.0f);
    int frames = 0;
    // The frame limit turns a unit that never arrives into a failed check instead of an endless
    // loop. At one unit of length per call the straight distance of 10 needs at least ten frames.
    while (!unit->OnPosition() && frames < 100) {
        NextFrame();
        unit->FollowPath(goal);
        ++frames;
    }
    EXPECT_TRUE(unit->OnPosition());
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 13);
    ExpectNear(unit->GetPosition(), goal, 1e-4f);
    // Arriving sets the travelled distance back to 0.
    EXPECT_FLOAT_EQ(unit->GetPathPosition(), 0.0f);
    const D3DXMATRIX& local = unit->GetDummyObject()->GetLocalMatrix();
    // D3DX matrices keep the translation in the fourth row, so _41 is the x of the dummy.
    EXPECT_NEAR(local._41, 12.0f, 1e-4f);
}

// Destinations are compared by x and y. Had the new height led to a new path, the travelled
// distance would have started over instead of going from 3 to 4.
TEST_F(UnitMovementTest, AnotherHeightAloneKeepsThePath)
{
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    unit->FollowPath(At(12.0f, 2.0f));
    for (int frame = 0; frame < 3; ++frame)
        unit->FollowPath(At(12.0f, 2.0f));
    const float travelled = unit->GetPathPosition();
    EXPECT_FLOAT_EQ(travelled, 3.0f);
    unit->FollowPath(At(12.0f, 2.0f, 5.0f));
    EXPECT_FLOAT_EQ(unit->GetPathPosition(), travelled + 1.0f);
}

// During a pause all three kinds of step leave position and matrix alone, but the speed goes on
// rising toward its target. The first step after the given time clears the pause and moves again.
TEST_F(UnitMovementTest, BeforePauseUntilAStepOnlyUpdatesTheSpeed)
{
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    unit->FollowPath(At(12.0f, 2.0f));
    unit->FollowPath(At(12.0f, 2.0f));
    unit->SetUseAcceleration(true);
    unit->SetAccelerationType("Manual");
    unit->SetSpeed(1.0f);
    unit->SetPauseUntil(0.5f);
    const D3DXVECTOR3 place = unit->GetPosition();
    // Held by value: a reference would follow the dummy, and the comparison below would then
    // compare the matrix with itself.
    const D3DXMATRIX matrix = unit->GetDummyObject()->GetLocalMatrix();
    unit->FollowPath(At(12.0f, 2.0f));
    unit->MoveTo(At(2.0f, 12.0f));
    unit->FollowRoundPath(At(5.0f, 5.0f), At(8.0f, 2.0f));
    ExpectNear(unit->GetPosition(), place, 0.0f);
    EXPECT_EQ(unit->GetDummyObject()->GetLocalMatrix(), matrix);
    EXPECT_GT(unit->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(unit->GetPauseUntil(), 0.5f);

    SetClock(0.6f);
    unit->FollowPath(At(12.0f, 2.0f));
    EXPECT_FLOAT_EQ(unit->GetPauseUntil(), 0.0f);
    EXPECT_GT(unit->GetPosition().x, place.x);
}

// The first call plans, and five more cover the distance of 5. Moving to the place where the unit
// already stands ends the walk, but the destination stays that of the previous order and the other
// height is not taken over.
TEST_F(UnitMovementTest, MoveToWalksAStraightLineAndOntoItsOwnPlaceOnlyArrives)
{
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    unit->MoveTo(At(2.0f, 7.0f));
    EXPECT_FALSE(unit->OnPosition());
    for (int frame = 0; frame < 5; ++frame)
        unit->MoveTo(At(2.0f, 7.0f));
    ExpectNear(unit->GetPosition(), At(2.0f, 7.0f), 1e-5f);
    EXPECT_TRUE(unit->OnPosition());

    unit->MoveTo(At(9.0f, 7.0f));
    EXPECT_FALSE(unit->OnPosition());
    const D3DXVECTOR3 destination = unit->GetDestination();
    unit->MoveTo(At(2.0f, 7.0f, 4.0f));
    EXPECT_TRUE(unit->OnPosition());
    ExpectNear(unit->GetDestination(), destination, 0.0f);
    ExpectNear(unit->GetPosition(), At(2.0f, 7.0f), 1e-5f);
}

TEST_F(UnitMovementTest, AnUnreachableDestinationLeavesTheUnitWithoutOne)
{
    // The gap in column 5 splits the net in two, so x = 8 cannot be reached from x = 1, while x =
    // 4 can.
    const auto islands = BuiltSurfaceNet({"#####.####", "#####.####", "#####.####"});
    CUnit* unit = MakeUnit(0, 1.0f, 1.0f);
    unit->SetSurfaceNet(islands.get());
    EXPECT_FALSE(unit->BuildPath(At(8.0f, 1.0f)));
    EXPECT_TRUE(UnitMath::IsNoPoint(unit->GetDestination()));
    unit->SetDebugOutput(true);
    unit->FollowPath(At(8.0f, 1.0f));
    EXPECT_TRUE(UnitMath::IsNoPoint(unit->GetDestination()));
    EXPECT_TRUE(unit->OnPosition());
    ASSERT_EQ(unit->GetDebugStrings().size(), 1u);
    EXPECT_EQ(unit->GetDebugStrings()[0], "___Debug_Error: Failed to build path");
    // Debug strings last until the unit's next update, which empties the list.
    unit->Update(lua.Get());
    EXPECT_TRUE(unit->GetDebugStrings().empty());
    unit->SetDebugOutput(false);

    EXPECT_TRUE(unit->BuildPath(At(4.0f, 2.0f)));
    EXPECT_TRUE(unit->BuildPath(At(4.0f, 2.0f, 9.0f))) << "the same x and y: nothing to do";
}

// Half a circle of radius 5 is about 15.7 long. The unit must end on the given point itself, not
// at the last whole step along the arc.
TEST_F(UnitMovementTest, FollowRoundPathEndsOnItsEndPoint)
{
    CUnit* unit = MakeUnit(0, 5.0f, 10.0f);
    const D3DXVECTOR3 centre = At(10.0f, 10.0f);
    const D3DXVECTOR3 end = At(15.0f, 10.0f);
    int frames = 0;
    unit->FollowRoundPath(centre, end);
    while (!unit->OnPosition() && frames < 200) {
        unit->FollowRoundPath(centre, end);
        ++frames;
    }
    EXPECT_TRUE(unit->OnPosition());
    ExpectNear(unit->GetPosition(), end, 1e-4f);
}

// The second unit stands exactly where the first step ends and does not hold it up. The path is 2
// long, so the third call steps past its end: the unit counts as arrived, and the travelled
// distance stays at 3 without being cut to the length or set back to 0.
TEST_F(UnitMovementTest, MoveAdvancesWithoutLookingAtOthers)
{
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    MakeUnit(1, 3.0f, 2.0f);
    unit->GetPath().BuildLinePath(At(2.0f, 2.0f), At(4.0f, 2.0f));
    unit->Move();
    ExpectNear(unit->GetPosition(), At(3.0f, 2.0f), 1e-5f);
    EXPECT_FALSE(unit->OnPosition());
    unit->Move();
    unit->Move();
    EXPECT_TRUE(unit->OnPosition());
    EXPECT_FLOAT_EQ(unit->GetPathPosition(), 3.0f);
}

} // namespace
