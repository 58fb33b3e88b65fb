/*
 * Checks plane construction, normalisation, dot products, line intersection and transformation
 * against hand-worked values and geometric conditions. A plane is four coefficients (a, b, c, d),
 * and a point lies on it when ax + by + cz + d is zero, so several tests build a plane and then
 * look at that sum. The two transform tests move a plane with the inverse transpose of the matrix
 * that moves the points, and expect the moved points to satisfy the moved plane. Each test builds
 * its own inputs and shares no state.
 */
#include "Platform/D3DX9/D3DXMathExpect.h"

namespace {

// Takes the points by value so that callers can pass braced lists, since the library call needs
// addresses. The result is copied out before the local plane goes away.
D3DXPLANE FromPoints(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c)
{
    D3DXPLANE p;
    return *D3DXPlaneFromPoints(&p, &a, &b, &c);
}

TEST(D3DXMathPlane, FromPointsContainsThePointsWithAUnitNormal)
{
    // The third row has edges (0, 1, 0) and (1, 0, 2). Their cross product (2, 0, -1) has length
    // sqrt(5), so the unit-length check below passes only if the normal is divided by it.
    const D3DXVECTOR3 cases[][3] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, -1, 0}, {2, 2, 7}},
        {{-5, 0, 10}, {-5, 1, 10}, {-4, 0, 12}},
        {{100, 200, 5}, {101, 200, 5}, {100, 203, 6}},
    };
    for (const auto& points : cases) {
        const D3DXPLANE plane = FromPoints(points[0], points[1], points[2]);
        for (const D3DXVECTOR3& p : points)
            EXPECT_NEAR(D3DXPlaneDotCoord(&plane, &p), 0.0f, 1e-4f);
        const D3DXVECTOR3 normal(plane.a, plane.b, plane.c);
        EXPECT_NEAR(D3DXVec3Length(&normal), 1.0f, 1e-6f);
    }
}

TEST(D3DXMathPlane, FromPointsFacesAlongTheCrossOfTheEdges)
{
    // normal = (V2 - V1) x (V3 - V1)
    EXPECT_D3DX_NEAR(FromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2}), D3DXPLANE(0, 0, 1, -2));
    // Swapping the last two points reverses the winding, which flips the sign of all four
    // coefficients, d included.
    EXPECT_D3DX_NEAR(FromPoints({0, 0, 2}, {0, 1, 2}, {1, 0, 2}), D3DXPLANE(0, 0, -1, 2));
}

TEST(D3DXMathPlane, FromPointNormalKeepsTheNormalAsGiven)
{
    const D3DXVECTOR3 point(1, 2, 3), normal(0, 0, 2);
    D3DXPLANE plane;
    // d is -(normal . point) = -(2 * 3) = -6, and the normal keeps its length of 2.
    EXPECT_EQ(*D3DXPlaneFromPointNormal(&plane, &point, &normal), D3DXPLANE(0, 0, 2, -6));
    // Normalising in place divides d as well as the normal by 2, so the plane stays at z = 3.
    EXPECT_EQ(*D3DXPlaneNormalize(&plane, &plane), D3DXPLANE(0, 0, 1, -3));
    // A zero normal has no length to divide by; the expected result clears d too.
    const D3DXPLANE flat(0, 0, 0, 5);
    EXPECT_EQ(*D3DXPlaneNormalize(&plane, &flat), D3DXPLANE(0, 0, 0, 0));
}

TEST(D3DXMathPlane, DotVariants)
{
    const D3DXPLANE plane(1, 2, 3, 4);
    const D3DXVECTOR3 v(1, 1, 1);
    const D3DXVECTOR4 v4(1, 1, 1, 2);
    // The three dots differ in how they treat d: with w taken as 1 the sum is 6 + 4 = 10, with d
    // left out it is 6, and with v4's own w it is 6 + 4 * 2 = 14.
    EXPECT_EQ(D3DXPlaneDotCoord(&plane, &v), 10.0f);
    EXPECT_EQ(D3DXPlaneDotNormal(&plane, &v), 6.0f);
    EXPECT_EQ(D3DXPlaneDot(&plane, &v4), 14.0f);
    D3DXPLANE scaled;
    EXPECT_EQ(*D3DXPlaneScale(&scaled, &plane, 2), D3DXPLANE(2, 4, 6, 8));
}

TEST(D3DXMathPlane, IntersectLineFindsThePointOnTheWholeLine)
{
    // The normal has length 2, so the intersection must also hold for a plane that isn't
    // normalised. In the last row z climbs from 0 to 4, so the line meets z = 1 a quarter of the
    // way along, at (1.5, 2, 1).
    const D3DXPLANE z1(0, 0, 2, -2); // z = 1
    const struct {
        D3DXVECTOR3 from, to, expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 2}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 3}, {0, 0, 1}}, // beyond the segment
        {{1, 1, 0}, {3, 5, 4}, {1.5f, 2, 1}},
    };
    for (const auto& c : cases) {
        D3DXVECTOR3 out;
        ASSERT_EQ(D3DXPlaneIntersectLine(&out, &z1, &c.from, &c.to), &out);
        EXPECT_D3DX_NEAR(out, c.expected);
    }
    // Both ends have z = 5, so the line is parallel to the plane. The call must return null and
    // leave the output as it was.
    const D3DXVECTOR3 a(0, 0, 5), b(3, 4, 5);
    D3DXVECTOR3 untouched(9, 9, 9);
    EXPECT_EQ(D3DXPlaneIntersectLine(&untouched, &z1, &a, &b), nullptr);
    EXPECT_EQ(untouched, D3DXVECTOR3(9, 9, 9));
}

TEST(D3DXMathPlane, TransformWithTheInverseTransposeMovesThePlane)
{
    D3DXMATRIX move, turn, world, inverse, inverseTranspose;
    D3DXMatrixTranslation(&move, 0, 0, 5);
    D3DXMatrixRotationX(&turn, 0.4f);
    // Points are row vectors, so the left matrix acts first: turn, then move.
    world = turn * move;
    D3DXMatrixInverse(&inverse, nullptr, &world);
    D3DXMatrixTranspose(&inverseTranspose, &inverse);

    const D3DXPLANE z1(0, 0, 1, -1);
    D3DXPLANE moved;
    // The inverse cancels the world matrix in the plane-point sum, so a point keeps its value of
    // that sum after both have been transformed.
    EXPECT_EQ(D3DXPlaneTransform(&moved, &z1, &inverseTranspose), &moved);
    // Points on the original plane land on the transformed one.
    for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(3, -2, 1), D3DXVECTOR3(-1, 7, 1)}) {
        D3DXVECTOR3 q;
        D3DXVec3TransformCoord(&q, &p, &world);
        EXPECT_NEAR(D3DXPlaneDotCoord(&moved, &q), 0.0f, 1e-5f);
    }
    // Pure translation by 5 along z: z = 1 becomes z = 6.
    D3DXMatrixInverse(&inverse, nullptr, &move);
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    EXPECT_D3DX_NEAR(*D3DXPlaneTransform(&moved, &z1, &inverseTranspose), D3DXPLANE(0, 0, 1, -6));
}

TEST(D3DXMathPlane, ClipSpacePlaneKeepsWorldPointsOnIt)
{
    // A world plane carried into clip space with transpose(inverse(view x projection)).
    D3DXMATRIX view, projection, viewProjection, inverse, m;
    const D3DXVECTOR3 eye(3, -10, 4), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 0.5f, 200.0f);
    viewProjection = view * projection;
    // The rest of the test depends on the inverse, so a singular matrix stops it here.
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &viewProjection), nullptr);
    D3DXMatrixTranspose(&m, &inverse);

    const D3DXPLANE water(0, 0, 1, -0.5f);
    D3DXPLANE clipPlane;
    D3DXPlaneTransform(&clipPlane, &water, &m);
    for (const D3DXVECTOR3& p :
         {D3DXVECTOR3(0, 0, 0.5f), D3DXVECTOR3(4, 2, 0.5f), D3DXVECTOR3(-3, 8, 0.5f)}) {
        D3DXVECTOR4 clip;
        // w is kept and not divided out, because the four-term dot below needs it to reproduce the
        // world-space sum.
        D3DXVec3Transform(&clip, &p, &viewProjection);
        EXPECT_NEAR(D3DXPlaneDot(&clipPlane, &clip), 0.0f, 1e-4f);
    }
    // In world space this point gives 3 - 0.5 = 2.5. The transform preserves the sum up to
    // rounding, so its sign still tells the side of the plane.
    const D3DXVECTOR3 above(1, 1, 3);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &above, &viewProjection);
    EXPECT_GT(D3DXPlaneDot(&clipPlane, &clip), 0.0f);
}

} // namespace
