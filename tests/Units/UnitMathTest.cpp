// Headings, angles and wrapping of the units' plane geometry.
#include "Units/UnitMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace UnitMath;

// Zero points along -Y, +X is a quarter turn, +Y a half and -X three quarters. A direction without
// any x or y part gives a quarter turn. The tiny negative x of the last case would round to a full
// turn, which lies outside the range, so 0 is expected.
TEST(UnitMathTest, HeadingsRunFromMinusYRoundTheClockwiseWay)
{
    struct Case {
        D3DXVECTOR3 direction;
        float heading;
    };
    const Case cases[] = {
        {{0.0f, -1.0f, 0.0f}, 0.0f},           {{1.0f, 0.0f, 0.0f}, kHalfPi}, {{0.0f, 1.0f, 0.0f}, kPi},
        {{-1.0f, 0.0f, 0.0f}, 3.0f * kHalfPi}, {{0.0f, 0.0f, 5.0f}, kHalfPi}, {{0.0f, 0.0f, 0.0f}, kHalfPi},
        {{-1e-30f, -1.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        const float heading = Heading(c.direction);
        EXPECT_NEAR(heading, c.heading, 1e-6f) << c.direction.x << ", " << c.direction.y;
        EXPECT_GE(heading, 0.0f);
        EXPECT_LT(heading, kTwoPi);
    }
}

// Rounding can push the cosine of nearly parallel vectors just above 1, where acos gives NaN. The
// last check shows that lengths do not matter.
TEST(UnitMathTest, AnglesBetweenNearlyParallelVectorsStayFinite)
{
    const D3DXVECTOR3 a(0.6f, 0.8f, 0.0f);
    const D3DXVECTOR3 b(0.6000001f, 0.8f, 0.0f);
    const float angle = AngleBetween(a, b);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, 0.0f, 1e-6f);
    EXPECT_NEAR(AngleBetween(a, -a), kPi, 1e-6f);
    EXPECT_NEAR(AngleBetween({1.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}), kHalfPi, 1e-6f);
}

// WrapAngle removes as many turns as needed: 3 pi + 0.5 loses two and becomes -pi + 0.5. WrapOnce
// shifts by a single turn at most, toward 0 to 2 pi.
TEST(UnitMathTest, WrappingBringsAnglesIntoRange)
{
    EXPECT_NEAR(WrapAngle(3.0f * kPi + 0.5f), -kPi + 0.5f, 1e-5f);
    EXPECT_NEAR(WrapAngle(-5.0f * kPi), -kPi, 1e-5f);
    EXPECT_NEAR(WrapOnce(-0.5f), kTwoPi - 0.5f, 1e-6f);
    EXPECT_NEAR(WrapOnce(kTwoPi + 0.25f), 0.25f, 1e-6f);
    EXPECT_EQ(WrapOnce(1.0f), 1.0f);
}

} // namespace
