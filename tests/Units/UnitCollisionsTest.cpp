// How units keep out of each other: overlap, pushing, resolving round a unit, head-on
// avoidance, crowding, the speed overrides, the frustum test and blocked paths.
#include "Units/UnitSceneFixture.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"

#include <cmath>

namespace {

using namespace UnitsTest;

// Places units of radius 1 on the net and checks how they sense, push, pass and slow for one
// another. DetectCollisions fills a unit's colliding and near lists, and FollowPath, called once a
// frame with the same goal, turns what is sensed into a state such as Resolve or Avoid. Ids decide
// who gives way, and a factor on the radius shrinks in a crowd. The later tests take the speed
// overrides, the frustum test and the path probes on their own. Where time matters, NextFrame
// advances the clock by a tenth of a second.
class UnitCollisionsTest : public UnitSceneFixture {};

TEST_F(UnitCollisionsTest, ShrunkRadiiStopOverlappingButStayNear)
{
    // The centres are 1.5 apart and the radii add up to 2, an overlap. With both factors at 0.5
    // the sum is 1, so the overlap ends while the other unit still counts as near.
    CUnit* first = MakeUnit(0, 5.0f, 5.0f);
    CUnit* second = MakeUnit(1, 6.5f, 5.0f);
    EXPECT_TRUE(first->DetectCollisions());
    ASSERT_EQ(first->GetCollidingUnits().size(), 1u);
    EXPECT_EQ(first->GetCollidingUnits()[0], second);
    EXPECT_TRUE(first->GetCollisionDetected());

    first->SetCollisionRadiusFactor(0.5f);
    second->SetCollisionRadiusFactor(0.5f);
    // The flag is set by hand so that the next detection finds a collision to leave, which is what
    // raises the request for the animation.
    first->SetInCollision(true);
    EXPECT_FALSE(first->DetectCollisions());
    EXPECT_TRUE(first->GetCollidingUnits().empty());
    EXPECT_TRUE(first->GetNearUnitSeen());
    ASSERT_EQ(first->GetNearUnits().size(), 1u);
    EXPECT_EQ(first->GetNearUnits()[0], second);
    EXPECT_FALSE(first->GetInCollision());
    EXPECT_TRUE(first->GetRestoreAnimation()) << "leaving a collision asks for the animation back";
}

// The units start about 1.53 apart. The push sets them 2.02 apart, the sum of the radii with one
// per cent to spare, so the next test finds no overlap.
TEST_F(UnitCollisionsTest, AHigherIdPushesTheOtherExactlyClearAndItRests)
{
    CUnit* pusher = MakeUnit(0, 5.0f, 5.0f);
    CUnit* pushed = MakeUnit(1, 6.5f, 5.3f);
    pusher->SetId(5);
    pushed->SetId(3);
    pusher->SetPushLowerPriorityFromPath(true);
    pusher->SetDirection(At(1.0f, 0.0f));
    ASSERT_TRUE(pusher->DetectCollisions());
    EXPECT_TRUE(pusher->PushLowerPriority(pushed));
    EXPECT_NEAR(UnitMath::HorizontalDistance(pusher->GetPosition(), pushed->GetPosition()), 1.01f * 2.0f,
                1e-5f);
    EXPECT_GT(pushed->GetPosition().y, 5.3f) << "pushed away from the line of travel";
    // The pushed unit pauses for half a second, and its destination is cleared, so it has to be
    // given a path anew.
    EXPECT_FLOAT_EQ(pushed->GetPauseUntil(), 0.5f);
    EXPECT_EQ(pushed->GetState(), UnitState::Moving);
    EXPECT_TRUE(UnitMath::IsNoPoint(pushed->GetDestination()));
}

// At 2.2 apart the radii do not touch yet. The walker has the lower id, 5 against 7, so pushing is
// switched on but has no effect: the blocker stays exactly in place and the walker goes round it.
TEST_F(UnitCollisionsTest, ALowerIdCannotPushAndResolvesInstead)
{
    CUnit* walker = MakeUnit(0, 5.0f, 5.0f);
    CUnit* blocker = MakeUnit(1, 7.2f, 5.0f);
    walker->SetId(5);
    blocker->SetId(7);
    walker->SetPushLowerPriorityFromPath(true);
    walker->FollowPath(At(15.0f, 5.0f));
    walker->FollowPath(At(15.0f, 5.0f));
    EXPECT_EQ(walker->GetState(), UnitState::Resolve);
    EXPECT_EQ(walker->GetResolvingUnit(), blocker);
    ExpectNear(blocker->GetPosition(), At(7.2f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(blocker->GetPauseUntil(), 0.0f);
}

// The time left depends on speed, so speed 0 needs its own case. The exact comparison with 0 would
// fail on an infinite or undefined quotient.
TEST_F(UnitCollisionsTest, ResolvingAtSpeedZeroTakesNoTime)
{
    CUnit* still = MakeUnit(0, 5.0f, 5.0f);
    MakeUnit(1, 6.0f, 5.0f);
    still->SetSpeed(0.0f);
    ASSERT_TRUE(still->DetectCollisions());
    still->StartResolve(0.0f);
    EXPECT_EQ(still->GetState(), UnitState::Resolve);
    EXPECT_EQ(still->GetResolveTimeLeft(), 0.0f);
}

TEST_F(UnitCollisionsTest, HeadOnUnitsAvoidOnTheSideTheHigherIdPicksAndPlanAfreshAfterThreeSeconds)
{
    CUnit* east = MakeUnit(0, 5.0f, 10.0f);
    CUnit* west = MakeUnit(1, 13.0f, 10.0f);
    const D3DXVECTOR3 goals[] = {At(25.0f, 10.0f), At(1.0f, 10.0f)};
    CUnit* const units[] = {east, west};
    for (CUnit* unit : units) {
        unit->SetAllowAvoidingCollisions(true);
        unit->SetSpeed(1.0f);
    }
    // East is given the other side first, so that agreement at the end shows that west's choice
    // replaced it.
    east->SetAvoidSide(CUnit::kAvoidLeft);
    bool avoided[] = {false, false};
    float leftAt[] = {0.0f, 0.0f};
    bool plannedAfresh[] = {false, false};
    bool sameSide = false;
    // Forty frames are 4 seconds: enough for the 3 seconds of avoiding, but too short at speed 1
    // for either unit to reach its goal, 20 and 12 away.
    for (int frame = 0; frame < 40; ++frame) {
        for (int index = 0; index < 2; ++index) {
            CUnit* unit = units[index];
            unit->FollowPath(goals[index]);
            if (unit->GetState() == UnitState::Avoid) {
                avoided[index] = true;
            } else if (avoided[index] && leftAt[index] == 0.0f) {
                leftAt[index] = static_cast<float>(GetGlobalTimer()->GetTime());
                plannedAfresh[index] = UnitMath::IsNoPoint(unit->GetDestination());
            }
        }
        // Overwritten on each frame in which both avoid, so the last such frame counts, after the
        // ids have settled the side.
        if (east->GetState() == UnitState::Avoid && west->GetState() == UnitState::Avoid)
            sameSide = east->GetAvoidSide() == west->GetAvoidSide();
        NextFrame();
    }
    ASSERT_TRUE(avoided[0] && avoided[1]);
    EXPECT_TRUE(sameSide) << "west, the higher id, gives east its side";
    EXPECT_EQ(west->GetAvoidSide(), CUnit::kAvoidRight);
    for (int index = 0; index < 2; ++index) {
        EXPECT_NEAR(leftAt[index], 3.2f, 0.15f) << index;
        EXPECT_TRUE(plannedAfresh[index]) << index;
        EXPECT_EQ(units[index]->GetState(), UnitState::Moving);
        ExpectNear(units[index]->GetDestination(), goals[index], 0.0f);
    }
    // With the side kAvoidRight each unit turns to its own left. That is +y for east and -y for
    // west, so they pass on opposite sides of y 10.
    EXPECT_GT(east->GetPosition().y, 10.0f + 0.1f) << "east turned left";
    EXPECT_LT(west->GetPosition().y, 10.0f - 0.1f) << "west turned left";
}

TEST_F(UnitCollisionsTest, ACrowdSlowsTheUnitAndItRecoversWhenAlone)
{
    // The neighbour is 3 away, near but clear of the radii's sum of 2. At speed 0.1 the walker
    // covers less than half a unit in the 49 frames, so it stays near throughout.
    CUnit* walker = MakeUnit(0, 5.0f, 5.0f);
    CUnit* neighbour = MakeUnit(1, 5.0f, 8.0f);
    const D3DXVECTOR3 goal = At(25.0f, 5.0f);
    walker->SetSpeed(0.1f);
    walker->FollowPath(goal);
    int frame = 0;
    for (; frame < 100 && !walker->IsSpeedHeld(); ++frame) {
        NextFrame();
        walker->FollowPath(goal);
    }
    ASSERT_TRUE(walker->IsSpeedHeld());
    // The first step has seen nobody yet; 37 more take the factor below 0.1 at a quarter a
    // second, and the slow-down comes after a further second.
    EXPECT_NEAR(static_cast<float>(frame), 49.0f, 1.0f);
    // The bounds are half and three quarters of the speed of 0.1.
    EXPECT_GE(walker->GetSpeed(), 0.05f);
    EXPECT_LE(walker->GetSpeed(), 0.075f);
    EXPECT_LT(walker->GetCollisionRadiusFactor(), 0.1f);

    neighbour->ForceSetPosition(At(25.0f, 25.0f));
    // Recovery is quicker than the shrinking: at a quarter a second, 31 frames would win back just
    // 0.775, too little to reach 1 from below 0.1.
    for (int later = 0; later < 31; ++later) {
        NextFrame();
        walker->FollowPath(goal);
    }
    EXPECT_FLOAT_EQ(walker->GetCollisionRadiusFactor(), 1.0f);
    EXPECT_FLOAT_EQ(walker->GetSpeed(), 0.1f);
    EXPECT_FALSE(walker->IsSpeedHeld());
}

TEST_F(UnitCollisionsTest, SpeedOverridesHoldAndRestoreTheSpeed)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    // The first call halves 10 to 5, and the second must not make it 2.5. Stop then replaces the
    // slow-down, yet RestoreSpeed still returns to 10, the speed before the first override.
    unit->SlowDown(0.5f);
    unit->SlowDown(0.5f);
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 5.0f) << "a second slow-down waits for the first to end";
    EXPECT_FLOAT_EQ(unit->GetUndisturbedSpeed(), 10.0f);
    unit->Stop();
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 0.0f);
    unit->RestoreSpeed();
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 10.0f);
    EXPECT_FALSE(unit->IsSpeedHeld());

    unit->BuildPath(At(15.0f, 5.0f));
    unit->SetDirection(At(1.0f, 0.0f));
    unit->Detour(At(0.0f, 2.0f));
    EXPECT_TRUE(unit->IsDetourActive());
    EXPECT_EQ(unit->GetState(), UnitState::Resolve);
    EXPECT_FLOAT_EQ(unit->GetResolveTimeLeft(), 10.0f);
    unit->Stop();
    EXPECT_FLOAT_EQ(unit->GetSpeed(), 10.0f) << "no stop during a detour";
    // RestoreSpeed also ends a detour: the unit is Moving again, on a curve in place of the detour
    // path.
    unit->RestoreSpeed();
    EXPECT_FALSE(unit->IsDetourActive());
    EXPECT_EQ(unit->GetState(), UnitState::Moving);
    EXPECT_EQ(unit->GetPath().GetType(), PathType::Curve);
}

TEST_F(UnitCollisionsTest, TheFrustumTestNeedsACornerInsideEveryPlane)
{
    CUnit* across = MakeUnit(0, 10.5f, 5.0f);
    CUnit* behind = MakeUnit(1, 5.0f, 5.0f);
    scene->GetRoot()->UpdateHierarchy();
    // x > 10, and five planes that let everything through.
    FrustumPlaneSet planes{};
    // The plane's value at a point is x - 10. The box about x 10.5 reaches 11.5 and has corners
    // inside, while the one about x 5 ends at 6, outside.
    planes[0] = {1.0f, 0.0f, 0.0f, -10.0f};
    for (size_t index = 1; index < planes.size(); ++index)
        planes[index] = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(across->TestFrustum(planes));
    EXPECT_FALSE(behind->TestFrustum(planes));
}

TEST_F(UnitCollisionsTest, LyingInFrustumTestsAgainstTheAppliedCamera)
{
    Camera eye("Eye");
    // A camera outside the scene: its world matrix is where it stands.
    D3DXMatrixTranslation(&eye.GetWorldMatrix(), 15.0f, 15.0f, 20.0f);
    eye.Apply(device);
    const D3DXVECTOR3 from = At(15.0f, 15.0f, 20.0f);
    const D3DXVECTOR3 ahead = eye.GetDirection();
    // The box (2 x 2 x 2 about the unit) across the near plane, and wholly behind the eye.
    CUnit* across = MakeUnit(0, 0.0f, 0.0f);
    CUnit* behind = MakeUnit(1, 0.0f, 0.0f);
    // Taking the height from the surface would pull the units back to the ground, away from the
    // camera's line of sight.
    across->SetGetPositionFromSurface(false);
    behind->SetGetPositionFromSurface(false);
    across->ForceSetPosition(from + ahead * Camera::kDefaultNearPlane - At(0.0f, 0.0f, 1.0f));
    // Five behind the eye is further than any corner of the box reaches, so no corner comes in
    // front.
    behind->ForceSetPosition(from - ahead * 5.0f - At(0.0f, 0.0f, 1.0f));
    scene->GetRoot()->UpdateHierarchy();
    EXPECT_TRUE(across->LyingInFrustum());
    EXPECT_FALSE(behind->LyingInFrustum());
}

// The results are compared with TestFrustum and not with a fixed value, so the test holds wherever
// the camera looks. With culling on, Update stores the answer and shows or hides the body by it;
// switching culling off must show the body again even if it was hidden.
TEST_F(UnitCollisionsTest, WithFrustumCullingTheUpdateDecidesVisibility)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    scene->GetRoot()->UpdateHierarchy();
    EXPECT_EQ(unit->LyingInFrustum(), unit->TestFrustum());
    unit->SetUsageFrustumCulling(true);
    unit->Update(lua.Get());
    EXPECT_EQ(unit->GetInFrustum(), unit->TestFrustum());
    EXPECT_EQ(unit->LyingInFrustum(), unit->GetInFrustum());
    EXPECT_EQ(scene->GetGeomObject("Body0")->IsVisible(), unit->GetInFrustum());
    unit->SetUsageFrustumCulling(false);
    EXPECT_TRUE(scene->GetGeomObject("Body0")->IsVisible());
}

TEST_F(UnitCollisionsTest, APathIsBlockedAtTheFirstOccupiedProbe)
{
    CUnit* walker = MakeUnit(0, 2.0f, 2.0f);
    CPath& path = walker->GetPath();
    path.BuildLinePath(At(2.0f, 2.0f), At(12.0f, 2.0f));
    // A negative reach counts as blocked and zero probes as free. Probes are spread evenly up to
    // the reach, so 20 in 4 steps runs past the path's length of 10. The walker's own place does
    // not block it, though the probe at x 3 is just 1 away.
    EXPECT_TRUE(path.IsBlocked(walker, *manager, -1.0f, 4));
    EXPECT_FALSE(path.IsBlocked(walker, *manager, 5.0f, 0));
    EXPECT_FALSE(path.IsBlocked(walker, *manager, 5.0f, 5));
    EXPECT_TRUE(path.IsBlocked(walker, *manager, 20.0f, 4)) << "the path ends within reach";

    MakeUnit(1, 8.0f, 2.0f);
    // Probes at x 3, 4 and 5 stand 5, 4 and 3 from the other unit; the one at x 7 stands 1 from it.
    EXPECT_FALSE(path.IsBlocked(walker, *manager, 3.0f, 3));
    EXPECT_TRUE(path.IsBlocked(walker, *manager, 5.0f, 5));
    // A single probe stands at the full reach, x 7, so nothing nearer is tested.
    EXPECT_TRUE(path.IsBlocked(walker, *manager, 5.0f, 1));
}

} // namespace
