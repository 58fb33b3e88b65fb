/*
 * Checks the quaternion functions mainly by turning their results into matrices or by comparing
 * them with rotations whose angle is known. Small helpers wrap the pointer-based library calls so
 * that they can be nested in expressions. Two facts shape the comparisons: a quaternion holds half
 * the rotation angle, and q and -q describe the same rotation, so some tests compare rotations
 * instead of components. Zero, identity and nearly equal inputs are covered because the plain
 * formulas would divide by zero or almost zero there.
 */
#include "Platform/D3DX9/D3DXMathExpect.h"

namespace {

// The axis need not have unit length; the library normalises it, and the tests rely on that with
// axes such as (0, 3, 0) and (0, 0, 2).
D3DXQUATERNION AxisAngle(D3DXVECTOR3 axis, float angle)
{
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

// A matrix form is the same for q and -q, which makes it a sign-independent way to compare
// rotations.
D3DXMATRIX MatrixOf(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

D3DXQUATERNION Slerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float t)
{
    D3DXQUATERNION q;
    return *D3DXQuaternionSlerp(&q, &a, &b, t);
}

const D3DXQUATERNION kIdentity(0, 0, 0, 1);

TEST(D3DXMathQuaternion, AxisRotationMatchesTheMatrixForm)
{
    const D3DXVECTOR3 axes[] = {{1, 0, 0}, {0, 3, 0}, {0, 0, -1}, {1, 2, 3}, {-0.3f, 0.1f, 0.9f}};
    for (const D3DXVECTOR3& axis : axes)
        for (float angle : {-2.0f, 0.0f, 0.5f, D3DX_PI / 2, 3.0f}) {
            D3DXMATRIX expected;
            D3DXMatrixRotationAxis(&expected, &axis, angle);
            EXPECT_D3DX_NEAR(MatrixOf(AxisAngle(axis, angle)), expected);
        }
}

TEST(D3DXMathQuaternion, RotationMatrixRoundTripsThroughEveryBranch)
{
    // The trace of a rotation matrix is 1 + 2 cos(angle), from 3 at identity down to -1 at a half
    // turn. There w is 0 and can't serve as a divisor, so the largest of x, y and z has to take
    // over. The 2.9 radian case has a trace of about -0.94.
    const D3DXQUATERNION cases[] = {
        kIdentity,
        AxisAngle({1, 2, 3}, 0.8f),
        AxisAngle({1, 0, 0}, D3DX_PI),         // trace -1, x largest
        AxisAngle({0, 1, 0}, D3DX_PI),         // y largest
        AxisAngle({0, 0, 1}, D3DX_PI),         // z largest
        AxisAngle({1, 1, 1}, 2 * D3DX_PI / 3), // trace 0
        AxisAngle({0.2f, -1, 0.3f}, 2.9f),     // near a half turn about a slanted axis
        AxisAngle({-1, 0.5f, 2}, -2.5f),
    };
    for (const D3DXQUATERNION& q : cases) {
        const D3DXMATRIX m = MatrixOf(q);
        D3DXQUATERNION back;
        EXPECT_EQ(D3DXQuaternionRotationMatrix(&back, &m), &back);
        // The matrix can't tell q from -q, so the sign that comes back isn't part of the check.
        EXPECT_SAME_ROTATION(back, q);
    }
}

TEST(D3DXMathQuaternion, YawPitchRollMatchesTheMatrixForm)
{
    // The single-angle rows show which argument turns which axis; the last row mixes all three, so
    // the order of the turns matters as well.
    const float angles[][3] = {{0, 0, 0}, {0.3f, 0, 0}, {0, 0.3f, 0}, {0, 0, 0.3f}, {1.0f, -0.5f, 2.0f}};
    for (const auto& a : angles) {
        D3DXQUATERNION q;
        D3DXMATRIX expected;
        D3DXQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
        D3DXMatrixRotationYawPitchRoll(&expected, a[0], a[1], a[2]);
        EXPECT_D3DX_NEAR(MatrixOf(q), expected);
    }
}

TEST(D3DXMathQuaternion, MultiplyIsTheFirstRotationFollowedByTheSecond)
{
    const D3DXQUATERNION a = AxisAngle({1, 0, 0}, 0.7f), b = AxisAngle({0, 1, 1}, -1.3f);
    D3DXQUATERNION ab;
    D3DXQuaternionMultiply(&ab, &a, &b);
    // With row vectors the left matrix acts first, so this pins down that Multiply(a, b) means a
    // and then b. The axes differ, so the opposite order would give another result.
    EXPECT_D3DX_NEAR(MatrixOf(ab), MatrixOf(a) * MatrixOf(b));
    EXPECT_D3DX_NEAR(a * b, ab);
    D3DXQUATERNION inPlace = a;
    inPlace *= b;
    EXPECT_D3DX_NEAR(inPlace, ab);
}

TEST(D3DXMathQuaternion, SlerpHitsItsEndsAndTurnsAtConstantSpeed)
{
    // Both rotations share an axis, so the expected angle is linear in t: 0.2 + 0.5 * 1.2 = 0.8
    // and 0.2 + 0.25 * 1.2 = 0.5.
    const D3DXQUATERNION start = AxisAngle({0, 0, 1}, 0.2f), end = AxisAngle({0, 0, 1}, 1.4f);
    EXPECT_D3DX_NEAR(Slerp(start, end, 0), start);
    EXPECT_D3DX_NEAR(Slerp(start, end, 1), end);
    EXPECT_D3DX_NEAR(Slerp(start, end, 0.5f), AxisAngle({0, 0, 1}, 0.8f));
    EXPECT_D3DX_NEAR(Slerp(start, end, 0.25f), AxisAngle({0, 0, 1}, 0.5f));

    const D3DXQUATERNION turned = AxisAngle({1, 1, 0}, 2.0f);
    EXPECT_D3DX_NEAR(Slerp(kIdentity, turned, 0.5f), AxisAngle({1, 1, 0}, 1.0f));
}

TEST(D3DXMathQuaternion, SlerpTakesTheShorterWay)
{
    // -end is the same rotation as end; the midpoint must still be the 0.8 radian turn.
    const D3DXQUATERNION start = AxisAngle({0, 0, 1}, 0.2f), end = AxisAngle({0, 0, 1}, 1.4f);
    // As quaternions start and end are 0.6 radians apart, half of the 1.2 radian turn, while start
    // and -end are pi - 0.6 apart. Without a sign flip the blend would go the long way round.
    EXPECT_SAME_ROTATION(Slerp(start, -end, 0.5f), AxisAngle({0, 0, 1}, 0.8f));
    EXPECT_SAME_ROTATION(Slerp(start, -end, 1.0f), end);
}

TEST(D3DXMathQuaternion, SlerpBetweenNearlyEqualRotationsStaysFinite)
{
    // The angle between these is so small that dividing by its sine could give infinity or NaN.
    const D3DXQUATERNION a = AxisAngle({0, 1, 0}, 0.5f), b = AxisAngle({0, 1, 0}, 0.5f + 1e-6f);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        const D3DXQUATERNION q = Slerp(a, b, t);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
        EXPECT_D3DX_NEAR(q, a);
    }
    EXPECT_D3DX_NEAR(Slerp(a, a, 0.3f), a);
}

TEST(D3DXMathQuaternion, NormalizeInverseAndConjugate)
{
    // The squared length is 1 + 4 + 9 + 16 = 30, hence the sqrt(30) below.
    const D3DXQUATERNION q(1, 2, 3, 4);
    D3DXQUATERNION n, inverse, product;
    D3DXQuaternionNormalize(&n, &q);
    EXPECT_NEAR(D3DXQuaternionLength(&n), 1.0f, 1e-6f);
    EXPECT_D3DX_NEAR(n * std::sqrt(30.0f), q);

    // For a quaternion that isn't unit length the inverse is the conjugate divided by 30; the
    // conjugate alone would give a product of (0, 0, 0, 30).
    D3DXQuaternionInverse(&inverse, &q);
    D3DXQuaternionMultiply(&product, &q, &inverse);
    EXPECT_D3DX_NEAR(product, kIdentity);

    D3DXQUATERNION conjugate;
    EXPECT_EQ(*D3DXQuaternionConjugate(&conjugate, &q), D3DXQUATERNION(-1, -2, -3, 4));

    // A zero quaternion has no direction and no inverse, and both calls must return zero instead
    // of dividing by its length.
    const D3DXQUATERNION zero(0, 0, 0, 0);
    D3DXQuaternionNormalize(&n, &zero);
    EXPECT_EQ(n, zero);
    D3DXQuaternionInverse(&n, &zero);
    EXPECT_EQ(n, zero);
}

TEST(D3DXMathQuaternion, AxisAngleLnAndExp)
{
    const D3DXQUATERNION q = AxisAngle({0, 0, 2}, 1.2f);
    D3DXVECTOR3 axis;
    float angle = 0;
    D3DXQuaternionToAxisAngle(&q, &axis, &angle);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    // The axis comes back as the raw vector part, so its length is the sine of the half angle, not
    // 1.
    EXPECT_D3DX_NEAR(axis, D3DXVECTOR3(0, 0, std::sin(0.6f)));

    D3DXQUATERNION ln, back;
    D3DXQuaternionLn(&ln, &q);
    // The logarithm of a unit quaternion is the axis times the half angle, with w = 0; the
    // exponential undoes it.
    EXPECT_D3DX_NEAR(ln, D3DXQUATERNION(0, 0, 0.6f, 0));
    D3DXQuaternionExp(&back, &ln);
    EXPECT_D3DX_NEAR(back, q);
    // At identity the sine of the half angle is 0, so the logarithm and exponential can't simply
    // divide by it.
    D3DXQuaternionLn(&ln, &kIdentity);
    EXPECT_D3DX_NEAR(ln, D3DXQUATERNION(0, 0, 0, 0));
    D3DXQuaternionExp(&back, &ln);
    EXPECT_D3DX_NEAR(back, kIdentity);
}

TEST(D3DXMathQuaternion, BaryCentricReachesEachCorner)
{
    const D3DXQUATERNION a = AxisAngle({1, 0, 0}, 0.3f), b = AxisAngle({0, 1, 0}, 0.9f),
                         c = AxisAngle({0, 0, 1}, -0.6f);
    D3DXQUATERNION out;
    // The two weights belong to b and c. When both are 0 the ratio g / (f + g) has no value, so
    // this corner needs handling of its own.
    EXPECT_D3DX_NEAR(*D3DXQuaternionBaryCentric(&out, &a, &b, &c, 0, 0), a);
    EXPECT_D3DX_NEAR(*D3DXQuaternionBaryCentric(&out, &a, &b, &c, 1, 0), b);
    EXPECT_D3DX_NEAR(*D3DXQuaternionBaryCentric(&out, &a, &b, &c, 0, 1), c);
}

TEST(D3DXMathQuaternion, IdentityHelpers)
{
    D3DXQUATERNION q(1, 2, 3, 4);
    EXPECT_FALSE(D3DXQuaternionIsIdentity(&q));
    // This call overwrites q with the identity, which the matrix check below depends on.
    EXPECT_TRUE(D3DXQuaternionIsIdentity(D3DXQuaternionIdentity(&q)));
    const D3DXMATRIX m = MatrixOf(q);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
}

} // namespace
