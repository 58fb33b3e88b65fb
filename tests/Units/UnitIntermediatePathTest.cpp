// A unit's blend from its own path onto one of the manager's named paths.
#include "Units/UnitSceneFixture.h"

#include <gtest/gtest.h>

namespace {

using UnitsTest::At;
using UnitsTest::ExpectNear;
using UnitsTest::LogMark;

class UnitIntermediatePathTest : public UnitsTest::UnitSceneFixture {
protected:
    // U0 two units along a path from (2, 5) to (12, 5); the named path "lane" runs from
    // (2, 8) to (12, 8).
    CUnit* UnitOnItsWay()
    {
        CUnit* unit = MakeUnit(0, 2.0f, 5.0f);
        for (const D3DXVECTOR3& point : {At(2.0f, 5.0f), At(12.0f, 5.0f)})
            manager->AddCustomPathPoint(point.x, point.y, point.z);
        manager->BuildCustomPath("own", "Points");
        for (const D3DXVECTOR3& point : {At(2.0f, 8.0f), At(12.0f, 8.0f)})
            manager->AddCustomPathPoint(point.x, point.y, point.z);
        manager->BuildCustomPath("lane", "Points");
        unit->SetCustomPath("own");
        EXPECT_TRUE(unit->SetPositionOnPath(2.0f));
        return unit;
    }
};

TEST_F(UnitIntermediatePathTest, ABlendJoinsTheNamedPathItsLengthFurtherOn)
{
    CUnit* unit = UnitOnItsWay();
    float value = 3.0f;
    ASSERT_TRUE(unit->BuildIntermediatePath("lane", value));
    // The nearest sample of the lane to (4, 5) lies at distance 2; the blend joins 3 on.
    EXPECT_NEAR(value, 5.0f, 1e-3f);
    EXPECT_EQ(unit->GetPath().GetType(), PathType::Curve);
    EXPECT_FLOAT_EQ(unit->GetPathPosition(), 0.0f);
    ExpectNear(unit->GetPosition(), At(4.0f, 5.0f), 1e-3f);
    float end = unit->GetPathLength();
    D3DXVECTOR3 joint;
    ASSERT_TRUE(unit->GetPath().GetPosition(end, joint));
    ExpectNear(joint, At(7.0f, 8.0f), 1e-2f);
}

TEST_F(UnitIntermediatePathTest, WithoutABlendLengthItIsAStraightLineAndTheValueStays)
{
    CUnit* unit = UnitOnItsWay();
    float value = 0.0f;
    ASSERT_TRUE(unit->BuildIntermediatePath("lane", value));
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(unit->GetPath().GetType(), PathType::Line);
    EXPECT_NEAR(unit->GetPathLength(), 3.0f, 1e-3f);
}

TEST_F(UnitIntermediatePathTest, FailuresAreLoggedAndKeepThePath)
{
    CUnit* unit = UnitOnItsWay();
    float value = 3.0f;
    LogMark unknown;
    EXPECT_FALSE(unit->BuildIntermediatePath("nowhere", value));
    EXPECT_EQ(unknown.NewMessages(),
              "Error at function CUnit::BuildIntermediatePath, no path with name nowhere.\n");

    // Twenty on along a lane of ten there is nothing to join.
    LogMark tooLong;
    value = 20.0f;
    EXPECT_FALSE(unit->BuildIntermediatePath("lane", value));
    EXPECT_EQ(
        tooLong.NewMessages(),
        "Error at function CPath::BuildIntermediatePath, failed to get additional position on new path.\n"
        "Error at function CUnit::BuildIntermediatePath failed to build path.\n");
    ExpectNear(unit->GetPosition(), At(4.0f, 5.0f), 1e-3f);
}

} // namespace
