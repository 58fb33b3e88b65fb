// How a unit turns, takes its height from the surface, writes its dummy's matrix and is
// placed directly.
#include "Units/UnitSceneFixture.h"

#include "Platform/Win32/Random.h"

#include <cfloat>
#include <cmath>

namespace {

using namespace UnitsTest;
using UnitMath::kHalfPi;
using UnitMath::kPi;

// Checks where a unit ends up and which way it faces, on a flat net at height 0 with a 0.1 s frame
// unless a test changes it. The tests place a unit with MakeUnit, change its heading, surface,
// path or parentage, and read back angles, positions, log text or matrices. Headings run +x =
// pi/2, +y = pi and -x = 3pi/2, so heading 0 faces -y. Nothing here advances the clock: a turning
// call moves the heading by rate times frame time, so the number of calls stands for elapsed time.
class UnitPlacementTest : public UnitSceneFixture {};

TEST_F(UnitPlacementTest, AHalfTurnAtAQuarterTurnASecondTakesTwoSecondsAndTheLastStepSnaps)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    unit->SetAngle(kHalfPi);
    unit->SetDirection(At(-1.0f, 0.0f));
    // Facing -x. From pi/2 that is pi radians away, and at pi/2 a second each 0.1 s call covers
    // pi/20, so call 20 arrives.
    const float target = 3.0f * kHalfPi;
    for (int frame = 1; frame < 20; ++frame) {
        unit->UpdateTransform(unit->GetPosition().z);
        ASSERT_LT(unit->GetAngle(), target) << "frame " << frame;
        EXPECT_NEAR(unit->GetAngle(), kHalfPi + 0.1f * kHalfPi * static_cast<float>(frame), 1e-4f);
    }
    unit->UpdateTransform(unit->GetPosition().z);
    // Compared exactly: the last step has to assign the target, since twenty added float steps
    // could miss it by a rounding error.
    EXPECT_EQ(unit->GetAngle(), target);
}

TEST_F(UnitPlacementTest, ATurnAcrossTheSeamGoesTheShortWay)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    SetFrameTime(0.05f);
    unit->SetAngle(0.1f);
    // Going up from 0.1 to 6.2 is 6.1 radians, but going down through 0 is only about 0.183. The
    // step of 0.05 * pi/2 = 0.0785 is therefore subtracted, leaving about 0.0215.
    EXPECT_NEAR(unit->RotateTowards(6.2f), 0.1f - 0.05f * kHalfPi, 1e-6f);
    SetFrameTime(1.0f);
    unit->SetAngle(0.1f);
    // A one-second step of 1.57 exceeds the remaining 0.183, so the result is the target itself
    // and does not overshoot.
    EXPECT_EQ(unit->RotateTowards(6.2f), 6.2f);
    // The raw difference is 6.1; wrapping takes off 2pi and shows the turn as the short negative
    // one.
    EXPECT_NEAR(UnitMath::WrapAngle(unit->GetAngle() - 0.1f), -0.1831853f, 1e-5f);
}

TEST_F(UnitPlacementTest, WithoutSmoothRotationTheHeadingSnaps)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    unit->SetUseSmoothRotation(false);
    unit->SetAngle(0.0f);
    EXPECT_EQ(unit->RotateTowards(3.0f), 3.0f);
}

TEST_F(UnitPlacementTest, EqualSpeedLimitsGiveTheTopTurningRate)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    unit->SetUseAcceleration(true);
    unit->SetUseRotAcceleration(true);
    unit->SetMaxSpeed(5.0f);
    unit->SetMinSpeed(5.0f);
    // With both limits at 5 the speed range is zero, so a turning rate scaled by the speed's place
    // in that range would divide by zero. The top rate has to be used instead: 1.0 + 1.0 * 0.1 =
    // 1.1.
    unit->SetSpeed(5.0f);
    unit->SetMaxRotSpeed(1.0f);
    unit->SetAngle(1.0f);
    const float angle = unit->RotateTowards(2.0f);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, 1.1f, 1e-6f);
}

TEST_F(UnitPlacementTest, TurnToItsOwnPositionIsDoneAtOnce)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    unit->SetAngle(1.0f);
    const D3DXVECTOR3 direction = unit->GetDirection();
    // The direction to its own position has zero length and so no heading. The call must report
    // the turn as done and leave angle and direction exactly as they were.
    EXPECT_TRUE(unit->TurnTo(unit->GetPosition()));
    EXPECT_EQ(unit->GetAngle(), 1.0f);
    ExpectNear(unit->GetDirection(), direction, 0.0f);
}

TEST_F(UnitPlacementTest, TurnToTurnsGraduallyUntilItFacesThePoint)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    unit->SetAngle(kHalfPi);
    // Starts at 1 because the call that finally answers true does not run the loop body. The limit
    // of 100 ends the loop if the unit never faces the point.
    int frames = 1;
    while (!unit->TurnTo(At(5.0f, 9.0f)) && frames < 100)
        ++frames;
    // From pi/2 (facing +x) to pi (facing +y) at pi/20 a frame.
    EXPECT_EQ(frames, 10);
    EXPECT_FLOAT_EQ(unit->GetAngle(), kPi);
}

TEST_F(UnitPlacementTest, ASurfaceJumpIsClimbedAtTheHeightRate)
{
    // Columns 0 to 4 lie at height 0 and columns 5 to 9 at height 10.
    const auto step =
        BuiltSurfaceNet(FullPicture(10, 10), [](int, int column) { return column >= 5 ? 10.0f : 0.0f; });
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    unit->SetSurfaceNet(step.get());
    unit->SetZPosChangeSpeed(2.0f);
    SetFrameTime(0.5f);
    unit->ForceSetPosition(At(2.0f, 2.0f));
    EXPECT_FLOAT_EQ(unit->GetPosition().z, 0.0f);
    // The z passed in is the height the climb starts from. The surface at x = 7 is 10 up, but 2.0
    // a second for 0.5 s allows only 1.0.
    unit->ForceSetPosition(At(7.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(unit->GetPosition().z, 1.0f);
}

TEST_F(UnitPlacementTest, TheMatrixIsScaleThenHeadingThenPlace)
{
    CUnit* unit = MakeUnit(0, 5.0f, 6.0f);
    unit->SetUseSmoothRotation(false);
    unit->SetDirection(At(1.0f, 0.0f));
    unit->SetScale(2.0f);
    // Read with no UpdateTransform call after SetScale, so the setters alone have to bring the
    // matrix up to date.
    const D3DXMATRIX& local = unit->GetDummyObject()->GetLocalMatrix();
    // Facing +x is the heading pi/2: the dummy's x axis turns onto +y.
    EXPECT_NEAR(local._11, 0.0f, 1e-6f);
    EXPECT_NEAR(local._12, 2.0f, 1e-6f);
    EXPECT_NEAR(local._21, -2.0f, 1e-6f);
    EXPECT_NEAR(local._33, 2.0f, 1e-6f);
    // The place is applied last, so the scale of 2 does not double it.
    EXPECT_FLOAT_EQ(local._41, 5.0f);
    EXPECT_FLOAT_EQ(local._42, 6.0f);
}

TEST_F(UnitPlacementTest, SetRandomPositionGivesUpAfterTenDraws)
{
    CUnit* unit = MakeUnit(0, 20.0f, 20.0f);
    MakeUnit(1, 10.0f, 10.0f);
    crt::srand(11);
    // Each candidate lies 0.5 from the centre, where the other unit stands, so every one is
    // occupied.
    EXPECT_FALSE(unit->SetRandomPosition(At(10.0f, 10.0f), 0.5f));
    // Takes the next number after the call. Replaying the seed and skipping ten numbers must give
    // the same one, which shows how many the call used up.
    const int next = crt::rand();
    crt::srand(11);
    for (int draw = 0; draw < 10; ++draw)
        crt::rand();
    EXPECT_EQ(next, crt::rand());
    ExpectNear(unit->GetPosition(), At(20.0f, 20.0f), 0.0f);

    EXPECT_TRUE(unit->SetRandomPosition(At(20.0f, 10.0f), 3.0f));
    EXPECT_NEAR(UnitMath::HorizontalDistance(unit->GetPosition(), At(20.0f, 10.0f)), 3.0f, 1e-4f);
}

TEST_F(UnitPlacementTest, TurnToPathDirectionTowardAnUnreachablePointGivesUp)
{
    // Column 5 is a gap, so x = 0 to 4 and x = 6 to 9 are not connected.
    const auto islands = BuiltSurfaceNet({"#####.####", "#####.####", "#####.####"});
    CUnit* unit = MakeUnit(0, 1.0f, 1.0f);
    unit->SetSurfaceNet(islands.get());
    // True means there is nothing left to turn for: no path leads across the gap, and the
    // destination is cleared.
    EXPECT_TRUE(unit->TurnToPathDirection(At(8.0f, 1.0f)));
    EXPECT_TRUE(UnitMath::IsNoPoint(unit->GetDestination()));

    unit->SetAngle(0.0f);
    // The path runs along +x, a quarter turn from heading 0. One frame cannot cover that, so the
    // answer is false, while the direction already points along the path.
    EXPECT_FALSE(unit->TurnToPathDirection(At(4.0f, 1.0f)));
    EXPECT_FALSE(unit->OnPosition());
    ExpectNear(unit->GetDestination(), At(4.0f, 1.0f), 0.0f);
    EXPECT_NEAR(unit->GetDirection().x, 1.0f, 1e-3f) << "facing along the path";
}

TEST_F(UnitPlacementTest, SetPositionRefusesOccupiedAndOffSurfacePlaces)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    MakeUnit(1, 10.0f, 5.0f);
    struct Case {
        D3DXVECTOR3 place;
        const char* text;
    };
    // The first place is one unit from U1. The second lies outside the net, which ends at 29.
    const Case cases[] = {
        {At(11.0f, 5.0f), "Error in function Unit:SetPosition. Failed to set new position, position already "
                          "occupied.\n"},
        {At(100.0f, 100.0f),
         "Error in function Unit:SetPosition. Trying to set incorrect position. Position must "
         "be on surface\n"},
    };
    for (const Case& c : cases) {
        const LogMark mark;
        EXPECT_FALSE(unit->SetPosition(c.place));
        EXPECT_EQ(mark.NewMessages(), std::string(c.text) + "\tUnit name: \"U0\"\n");
        ExpectNear(unit->GetPosition(), At(5.0f, 5.0f), 0.0f);
    }
    // The surface is at 0; from the given height 3 the unit comes down one frame's worth.
    EXPECT_TRUE(unit->SetPosition(At(20.0f, 5.0f, 3.0f)));
    // The default height rate takes 0.1 off in a 0.1 s frame, so 3 becomes 2.9 and not 0.
    ExpectNear(unit->GetPosition(), At(20.0f, 5.0f, 2.9f), 1e-6f);
}

TEST_F(UnitPlacementTest, SetPositionOnPathTakesThePointAndItsDirection)
{
    CUnit* unit = MakeUnit(0, 2.0f, 2.0f);
    unit->GetPath().BuildCustomPath({At(2.0f, 2.0f), At(2.0f, 7.0f), At(2.0f, 12.0f)});
    // The two legs are 5 long each, so 10 is exactly the end and counts as arrived; 4 lies inside
    // the first leg and 15 is past the end.
    EXPECT_TRUE(unit->SetPositionOnPath(10.0f));
    ExpectNear(unit->GetPosition(), At(2.0f, 12.0f), 1e-5f);
    EXPECT_TRUE(unit->OnPosition());
    EXPECT_FLOAT_EQ(unit->GetPathPosition(), 10.0f);
    ExpectNear(unit->GetDirection(), At(0.0f, 1.0f), 1e-6f);
    EXPECT_TRUE(unit->SetPositionOnPath(4.0f));
    EXPECT_FALSE(unit->OnPosition());
    const LogMark mark;
    EXPECT_FALSE(unit->SetPositionOnPath(15.0f));
    EXPECT_EQ(mark.Count("Warning unable to set new path position, failed to get position from path.\n"), 1u);
}

TEST_F(UnitPlacementTest, LinkAndUnlinkKeepTheWorldPlacement)
{
    CUnit* unit = MakeUnit(0, 10.0f, 12.0f);
    unit->SetUseSmoothRotation(false);
    // A slanted heading and a scale other than 1 make the test strict: a Link that changed only
    // the parent would visibly turn, scale and move the prop.
    unit->SetDirection(At(0.6f, 0.8f));
    unit->SetScale(1.5f);
    scene->GetRoot()->UpdateHierarchy();
    Object* prop = scene->GetObject("Prop", Object::kTypeObject);
    // Copied, because the prop's own matrix changes below. World matrices are read only after
    // UpdateHierarchy has refreshed them.
    const D3DXMATRIX before = prop->GetWorldMatrix();

    unit->Link(prop);
    EXPECT_EQ(prop->GetParent(), unit->GetDummyObject());
    scene->GetRoot()->UpdateHierarchy();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prop->GetWorldMatrix()[i], before[i], 1e-4f) << "after Link, entry " << i;

    unit->ForceSetPosition(At(20.0f, 15.0f));
    scene->GetRoot()->UpdateHierarchy();
    const D3DXMATRIX carried = prop->GetWorldMatrix();
    EXPECT_NEAR(carried._41 - before._41, 10.0f, 1e-4f) << "the prop moves with the unit";

    unit->Unlink(prop);
    EXPECT_EQ(prop->GetParent(), scene->GetRoot());
    scene->GetRoot()->UpdateHierarchy();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prop->GetWorldMatrix()[i], carried[i], 1e-4f) << "after Unlink, entry " << i;
}

TEST_F(UnitPlacementTest, FieldOfViewAndDistances)
{
    CUnit* unit = MakeUnit(0, 5.0f, 5.0f);
    CUnit* ahead = MakeUnit(1, 9.0f, 8.0f);
    CUnit* behind = MakeUnit(2, 1.0f, 5.0f);
    unit->SetDirection(At(1.0f, 0.0f));
    EXPECT_TRUE(unit->IsInFOV(ahead));
    EXPECT_FALSE(unit->IsInFOV(behind));
    EXPECT_FALSE(unit->IsInFOV(unit));
    EXPECT_FALSE(unit->IsInFOV(nullptr));
    // The offset is (4, 3), so the distance is 5; it lies about 37 degrees off the +x facing.
    EXPECT_FLOAT_EQ(unit->GetDistanceToUnit(*ahead), 5.0f);
}

} // namespace
