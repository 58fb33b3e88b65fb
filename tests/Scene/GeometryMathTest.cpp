/*
 * Checks the free geometry functions with hand-computed values: vertex format decoding,
 * intersection tests for triangles, rays and spheres against boxes, angle conversion and blending,
 * float classification and a fast square root. The functions are called directly with no fixture,
 * device or scene, so the tests share no state and can run in any order. Where a function has many
 * cases they stand in a table, and SCOPED_TRACE names the failing row. Boundary cases such as
 * touching, zero thickness and zero direction matter most, since they fix which side counts as a
 * hit.
 */
#include "Engine/Scene/GeometryMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.1415927f;

TEST(GeometryMath, VertexLayoutOfFormats)
{
    // Expected values are normal flag and offset, diffuse flag and offset, then texture set count
    // and offset. For 0x152 the position takes 12 bytes, the normal 12 more, so the colour lies at
    // 24 and the sets at 28. An element that is missing still gets an offset, the place where it
    // would start.
    struct Case {
        uint32_t fvf;
        VertexLayout expected;
    };
    const Case cases[] = {
        {0x112, {1, 12, 0, 24, 1, 24}}, {0x152, {1, 12, 1, 24, 1, 28}},
        {0x042, {0, 12, 0, 12, 0, 12}}, // a colour without texture coordinates is not reported
        {0x1D2, {1, 12, 1, 24, 1, 32}}, // diffuse and specular before the sets
        {0x302, {0, 12, 0, 12, 3, 12}},
    };
    for (const Case& c : cases) {
        const VertexLayout layout = GetVertexLayout(c.fvf);
        SCOPED_TRACE(c.fvf);
        EXPECT_EQ(layout.hasNormal, c.expected.hasNormal);
        EXPECT_EQ(layout.normalOffset, c.expected.normalOffset);
        EXPECT_EQ(layout.hasDiffuse, c.expected.hasDiffuse);
        EXPECT_EQ(layout.diffuseOffset, c.expected.diffuseOffset);
        EXPECT_EQ(layout.texCoordCount, c.expected.texCoordCount);
        EXPECT_EQ(layout.texCoordOffset, c.expected.texCoordOffset);
    }
}

TEST(GeometryMath, TriangleAgainstBox)
{
    const D3DXVECTOR3 boxMin(0, 0, 0), boxMax(2, 2, 2);
    struct Case {
        const char* what;
        D3DXVECTOR3 triangle[3];
        bool meets;
    };
    // The last row is the hard one. The triangle's own bounds, 1.6 to 2.8 in x and y, overlap the
    // box, but its nearest edge runs along x + y = 4.4 while the box corner reaches only 2 + 2 =
    // 4. Comparing bounds alone would report a hit.
    const Case cases[] = {
        {"inside", {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 1.0f}}, true},
        // Every corner outside, the interior crosses the box: found by the diagonal test.
        {"large across", {{-10, -10, 1}, {30, -10, 1}, {-10, 30, 1}}, true},
        {"edge through", {{-1, 1, 1}, {3, 1, 1}, {3, 1.2f, 5}}, true},
        {"beside", {{3, 0, 0}, {4, 0, 0}, {3, 1, 0}}, false},
        {"above, spanning x and y", {{-10, -10, 3}, {30, -10, 3}, {-10, 30, 3}}, false},
        {"past a vertical edge", {{2.8f, 1.6f, 1}, {1.6f, 2.8f, 1}, {2.8f, 2.8f, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TriangleIntersectsBox(boxMin, boxMax, c.triangle), c.meets);
        // The same answer is required with the box corners swapped and with the three points
        // passed separately.
        EXPECT_EQ(TriangleIntersectsBox(boxMax, boxMin, c.triangle[0], c.triangle[1], c.triangle[2]),
                  c.meets);
    }
}

TEST(GeometryMath, TriangleInTheFlatBoxOfAFlatMesh)
{
    // A flat mesh has a box of zero thickness. Triangles in its plane must still count as inside,
    // or such a mesh would lose all of them.
    const D3DXVECTOR3 boxMin(0, 0, 0), boxMax(10, 10, 0);
    const D3DXVECTOR3 inPlane[3] = {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    const D3DXVECTOR3 above[3] = {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}};
    EXPECT_TRUE(TriangleIntersectsBox(boxMin, boxMax, inPlane));
    EXPECT_FALSE(TriangleIntersectsBox(boxMin, boxMax, above));
}

TEST(GeometryMath, RayAgainstBox)
{
    const D3DXVECTOR3 boxMin(-1, -1, -1), boxMax(1, 1, 1);
    EXPECT_TRUE(RayIntersectsBox({0, 0, 0}, {0, 0, 1}, boxMin, boxMax)) << "starts inside";
    EXPECT_TRUE(RayIntersectsBox({-5, 0.5f, 0}, {1, 0, 0}, boxMin, boxMax));
    EXPECT_FALSE(RayIntersectsBox({-5, 0, 0}, {-1, 0, 0}, boxMin, boxMax)) << "points away";
    EXPECT_FALSE(RayIntersectsBox({-5, 2, 0}, {1, 0, 0}, boxMin, boxMax)) << "parallel outside a slab";
    // The ray is within the x slab for t from 4 to 6 but within the y slab only from -0.5 to 0.5.
    // The intervals do not meet, so it misses.
    EXPECT_FALSE(RayIntersectsBox({-5, 0, 0}, {1, 2, 0}, boxMin, boxMax)) << "passes by";

    // Entry and exit are narrowed in place, so the caller starts with the widest range and passes
    // them from axis to axis. Here (-1 + 5) / 2 = 2 and (1 + 5) / 2 = 3.
    float entry = -FLT_MAX, exit = FLT_MAX;
    EXPECT_TRUE(ClipRaySlab(entry, exit, -5.0f, 2.0f, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(entry, 2.0f);
    EXPECT_FLOAT_EQ(exit, 3.0f);
}

TEST(GeometryMath, SphereAgainstBoxes)
{
    const D3DXVECTOR3 boxMin(0, 0, 0), boxMax(1, 1, 1);
    // The box point nearest to the centre is (1, 0.5, 0.5), exactly one unit away, so radius 1
    // touches and 0.99 does not.
    EXPECT_TRUE(BoxIntersectsSphere(boxMin, boxMax, 1.0f, {2, 0.5f, 0.5f})) << "touching counts";
    EXPECT_FALSE(BoxIntersectsSphere(boxMin, boxMax, 0.99f, {2, 0.5f, 0.5f}));
    EXPECT_FALSE(BoxIntersectsSphere(boxMin, boxMax, 1.0f, {2, 2, 0.5f})) << "the corner is sqrt 2 away";

    // The box moved to x = 10 and scaled by 2: radius and centre are taken into its space.
    D3DXMATRIX scale, move, world;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    D3DXMatrixTranslation(&move, 10, 0, 0);
    // Scale first, then move: the box spans x from 10 to 12. The other order would double the
    // shift to 20. In box space the centre becomes (1.5, 0.5, 0.5) and radius 1 becomes 0.5, which
    // just reaches the face at x = 1; radius 0.9 gives 0.45 and falls short.
    world = scale * move;
    EXPECT_TRUE(OrientedBoxIntersectsSphere(boxMin, boxMax, 1.0f, world, {13, 1, 1}));
    EXPECT_FALSE(OrientedBoxIntersectsSphere(boxMin, boxMax, 0.9f, world, {13, 1, 1}));
}

TEST(GeometryMath, YawAndPitch)
{
    // Started at 1 so that a result of 0 proves the output was written. Straight up has no yaw of
    // its own, and 0 is the agreed answer.
    float yaw = 1, pitch = 1;
    DirectionToYawPitch({0, 0, 1}, &yaw, &pitch);
    EXPECT_FLOAT_EQ(yaw, 0.0f);
    EXPECT_FLOAT_EQ(pitch, -kPi / 2);
    DirectionToYawPitch({-1, 0, 0}, &yaw, &pitch);
    EXPECT_FLOAT_EQ(yaw, kPi);
    EXPECT_FLOAT_EQ(pitch, 0.0f);
    DirectionToYawPitch({0, 1, 0}, &yaw, nullptr);
    EXPECT_FLOAT_EQ(yaw, kPi / 2);

    // Back and forth: positive pitch points below the xy plane.
    const D3DXVECTOR3 direction = YawPitchToDirection(0.7f, 0.3f);
    EXPECT_NEAR(direction.x, std::cos(0.3f) * std::cos(0.7f), 1e-6);
    EXPECT_NEAR(direction.y, std::cos(0.3f) * std::sin(0.7f), 1e-6);
    EXPECT_NEAR(direction.z, -std::sin(0.3f), 1e-6);
    DirectionToYawPitch(direction, &yaw, &pitch);
    EXPECT_NEAR(yaw, 0.7f, 1e-5);
    EXPECT_NEAR(pitch, 0.3f, 1e-5);
}

TEST(GeometryMath, AnglesInterpolateAlongTheShorterArc)
{
    EXPECT_NEAR(LerpAngle(3.0f, -3.0f, 0.5f), 3.1415927f, 1e-5) << "through pi, not through 0";
    EXPECT_FLOAT_EQ(LerpAngle(0.0f, 1.0f, 0.25f), 0.25f);
    // The result continues from the first angle and is not wrapped: -3 minus half the gap of 0.283
    // gives -3.1416, where the opposite call gives +3.1416 for the same direction.
    EXPECT_NEAR(LerpAngle(-3.0f, 3.0f, 0.5f), -3.1415927f, 1e-5);

    // The lengths 2 and 3 must not weigh in. Blending the raw vectors would lean towards y,
    // whereas the result is the unit vector at 45 degrees.
    const D3DXVECTOR3 halfway = LerpDirection({2, 0, 0}, {0, 3, 0}, 0.5f);
    EXPECT_NEAR(halfway.x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(halfway.y, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(halfway.z, 0.0f, 1e-6);
}

TEST(GeometryMath, FloatClassesAndTests)
{
    EXPECT_EQ(ClassifyFloat(0.0f), kFloatClassZero);
    EXPECT_EQ(ClassifyFloat(-0.0f), kFloatClassZero);
    // Below about 1.18e-38 a float is no longer normal, so 1e-40 is subnormal but not zero.
    EXPECT_EQ(ClassifyFloat(1e-40f), kFloatClassSubnormal);
    EXPECT_EQ(ClassifyFloat(1.0f), kFloatClassNormal);
    EXPECT_EQ(ClassifyFloat(std::numeric_limits<float>::infinity()), kFloatClassInfinite);
    EXPECT_EQ(ClassifyFloat(std::numeric_limits<float>::quiet_NaN()), kFloatClassNaN);
    EXPECT_TRUE(IsNaN(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsNaN(1.0f));
    EXPECT_TRUE(IsNearZero(0.000009f));
    // The limit itself is excluded, and the negative value shows that the magnitude is compared.
    EXPECT_FALSE(IsNearZero(-0.00001f));
}

TEST(GeometryMath, FastSquareRoot)
{
    EXPECT_EQ(FastSqrt(4.0f), 2.0f);
    EXPECT_EQ(FastSqrt(0.25f), 0.5f);
    EXPECT_EQ(FastSqrt(0.0f), 0.0f);
    EXPECT_EQ(FastSqrt(1.0f), 1.0f);
    // Both exponent parities over a wide range stay within 2^-16 of the true root.
    for (float x = 1e-6f; x < 1e9f; x *= 1.37f) {
        const float root = std::sqrt(x);
        EXPECT_LE(std::fabs(FastSqrt(x) - root) / root, 1.0f / 65536.0f) << x;
    }
}

} // namespace
