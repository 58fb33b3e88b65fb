/*
 * Checks the vector functions: transforms, normalisation, spline and barycentric interpolation,
 * and the small arithmetic helpers. Expected values are worked by hand or follow from a property
 * such as orthogonality, unit length or a matching tangent. The transform tests separate the
 * variants by what they do with w: divide by it, ignore translation, or return it. Several calls
 * use one vector as both input and output, so an implementation must finish reading its inputs
 * before it overwrites them.
 */
#include "Platform/D3DX9/D3DXMathExpect.h"

namespace {

using D3DXMathExpect::Identity;

// Takes its arguments by value so that tests can pass expressions and braced lists, and returns a
// copy of the local result.
D3DXVECTOR3 Hermite(D3DXVECTOR3 v1, D3DXVECTOR3 t1, D3DXVECTOR3 v2, D3DXVECTOR3 t2, float s)
{
    D3DXVECTOR3 out;
    return *D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, s);
}

D3DXVECTOR3 CatmullRom(D3DXVECTOR3 v0, D3DXVECTOR3 v1, D3DXVECTOR3 v2, D3DXVECTOR3 v3, float s)
{
    D3DXVECTOR3 out;
    return *D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, s);
}

// Finite-difference slopes are only good to about the step size.
::testing::AssertionResult SlopeNear(const char* a, const char* e, const D3DXVECTOR3& actual,
                                     const D3DXVECTOR3& expected)
{
    return D3DXMathExpect::FloatsNear(a, e, actual, expected, 2e-2f);
}

TEST(D3DXMathVector, TransformCoordDividesByW)
{
    D3DXMATRIX m = Identity();
    // Only w and the translation differ from identity. For p, x becomes 1 + 4 = 5 and w becomes 2,
    // so the result is (5, 2, 3) / 2 = (2.5, 1, 1.5).
    m._44 = 2.0f;
    m._41 = 4.0f;
    const D3DXVECTOR3 p(1, 2, 3);
    D3DXVECTOR3 out;
    EXPECT_EQ(D3DXVec3TransformCoord(&out, &p, &m), &out);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR3(2.5f, 1, 1.5f));

    // A projection: w becomes the view depth.
    D3DXMATRIX projection;
    // A 90 degree field of view with aspect 1 leaves x and y unscaled, so dividing by the depth of
    // 8 turns (4, -8) into (0.5, -1).
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1, 1, 100);
    const D3DXVECTOR3 farOff(4, -8, 8);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &farOff, &projection);
    EXPECT_FLOAT_EQ(clip.w, 8.0f);
    D3DXVec3TransformCoord(&out, &farOff, &projection);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR3(0.5f, -1, clip.z / 8));

    D3DXVECTOR2 flat(1, 2);
    // Input and output are the same vector. It is treated as having z = 0 and w = 1, which gives
    // (5, 2) / 2.
    D3DXVec2TransformCoord(&flat, &flat, &m);
    EXPECT_D3DX_NEAR(flat, D3DXVECTOR2(2.5f, 1));
}

TEST(D3DXMathVector, TransformNormalIgnoresTranslation)
{
    D3DXMATRIX turn, move;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    D3DXMatrixTranslation(&move, 5, 6, 7);
    // The move comes first, so the turn also rotates the offset: (1, 0, 0) goes to (6, 6, 7) and
    // then, a quarter turn about z, to (-6, 6, 7). As a normal the same vector is only turned.
    const D3DXMATRIX m = move * turn;
    const D3DXVECTOR3 n(1, 0, 0);
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &n, &m);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR3(0, 1, 0));
    D3DXVec3TransformCoord(&out, &n, &m);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR3(-6, 6, 7));

    D3DXVECTOR2 flat(1, 0);
    // Writing the new x = 0 before computing y would lose the old x and give (0, 0) instead of (0,
    // 1).
    D3DXVec2TransformNormal(&flat, &flat, &m);
    EXPECT_D3DX_NEAR(flat, D3DXVECTOR2(0, 1));
}

TEST(D3DXMathVector, TransformGivesTheFullRowProduct)
{
    // The sixteen elements all differ, so a transposed or misplaced element changes the sums. The
    // missing components count as z = 0 and w = 1: for p the first sum is 1 - 9 + 13 = 5, while q
    // brings its own w of 2 and gives 1 - 9 + 26 = 18.
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXVECTOR3 p(1, 0, -1);
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &p, &m);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR4(1 - 9 + 13, 2 - 10 + 14, 3 - 11 + 15, 4 - 12 + 16));
    const D3DXVECTOR4 q(1, 0, -1, 2);
    D3DXVec4Transform(&out, &q, &m);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR4(1 - 9 + 26, 2 - 10 + 28, 3 - 11 + 30, 4 - 12 + 32));
    const D3DXVECTOR2 r(2, 1);
    D3DXVec2Transform(&out, &r, &m);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR4(2 + 5 + 13, 4 + 6 + 14, 6 + 7 + 15, 8 + 8 + 16));
}

TEST(D3DXMathVector, NormalizeGivesUnitLengthAndKeepsZeroAtZero)
{
    D3DXVECTOR3 v(3, 4, 0);
    EXPECT_EQ(D3DXVec3Normalize(&v, &v), &v);
    EXPECT_D3DX_NEAR(v, D3DXVECTOR3(0.6f, 0.8f, 0));
    D3DXVECTOR3 zero(0, 0, 0);
    // v still holds (0.6, 0.8, 0) from above, so this passes only if the call really writes zeros.
    D3DXVec3Normalize(&v, &zero);
    EXPECT_EQ(v, zero);

    D3DXVECTOR2 v2(0, -5);
    D3DXVec2Normalize(&v2, &v2);
    EXPECT_D3DX_NEAR(v2, D3DXVECTOR2(0, -1));
    D3DXVECTOR4 v4(1, 1, 1, 1);
    D3DXVec4Normalize(&v4, &v4);
    EXPECT_D3DX_NEAR(v4, D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f));
    v4 = D3DXVECTOR4(0, 0, 0, 0);
    D3DXVec4Normalize(&v4, &v4);
    EXPECT_EQ(v4, D3DXVECTOR4(0, 0, 0, 0));
}

TEST(D3DXMathVector, HermitePassesThroughItsEndsWithTheGivenTangents)
{
    // The first row is a straight line at constant speed, the second a general curve in all three
    // axes, and the third starts and ends at rest.
    const struct {
        D3DXVECTOR3 v1, t1, v2, t2;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {{1, 2, 3}, {0, 5, 0}, {-4, 0, 2}, {3, -1, 1}},
        {{-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_D3DX_NEAR(Hermite(c.v1, c.t1, c.v2, c.t2, 0), c.v1);
        EXPECT_D3DX_NEAR(Hermite(c.v1, c.t1, c.v2, c.t2, 1), c.v2);
        // Midpoint weights: 1/2, 1/2, 1/8, -1/8.
        EXPECT_D3DX_NEAR(Hermite(c.v1, c.t1, c.v2, c.t2, 0.5f),
                         (c.v1 + c.v2) * 0.5f + (c.t1 - c.t2) * 0.125f);
        // The step is a compromise: a larger one lets the curve's bend distort the slope, while a
        // smaller one magnifies rounding, since the difference is divided by h. Near 4, float
        // spacing of about 2.4e-7 becomes roughly 1e-3 here, inside the 2e-2 tolerance.
        const float h = 2e-4f;
        const D3DXVECTOR3 startSlope = (Hermite(c.v1, c.t1, c.v2, c.t2, h) - c.v1) / h;
        // Measured backwards from the end, so that s stays within 0 to 1.
        const D3DXVECTOR3 endSlope = (c.v2 - Hermite(c.v1, c.t1, c.v2, c.t2, 1 - h)) / h;
        EXPECT_PRED_FORMAT2(SlopeNear, startSlope, c.t1);
        EXPECT_PRED_FORMAT2(SlopeNear, endSlope, c.t2);
    }
}

TEST(D3DXMathVector, CatmullRomRunsFromTheSecondToTheThirdPoint)
{
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 3, 1), p3(4, 0, -2);
    // The curve covers just p1 to p2; the outer points only shape the tangents.
    EXPECT_D3DX_NEAR(CatmullRom(p0, p1, p2, p3, 0), p1);
    EXPECT_D3DX_NEAR(CatmullRom(p0, p1, p2, p3, 1), p2);
    // Midpoint weights: -1/16, 9/16, 9/16, -1/16.
    EXPECT_D3DX_NEAR(CatmullRom(p0, p1, p2, p3, 0.5f), (p1 + p2) * (9.0f / 16) - (p0 + p3) * (1.0f / 16));
    // Evenly spaced points on a line: the curve is the line.
    EXPECT_D3DX_NEAR(CatmullRom({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 0.25f),
                     D3DXVECTOR3(1.25f, 1.25f, 1.25f));
    // It is the Hermite curve whose tangents are half the chords around each end.
    for (float s : {0.1f, 0.3f, 0.8f})
        EXPECT_D3DX_NEAR(CatmullRom(p0, p1, p2, p3, s),
                         Hermite(p1, (p2 - p0) * 0.5f, p2, (p3 - p1) * 0.5f, s));

    D3DXVECTOR2 a(0, 0), b(1, 0), c(2, 0), d(3, 0), out;
    D3DXVec2CatmullRom(&out, &a, &b, &c, &d, 0.5f);
    EXPECT_D3DX_NEAR(out, D3DXVECTOR2(1.5f, 0));
    D3DXVECTOR4 a4(0, 0, 0, 0), b4(1, 0, 0, 2), c4(2, 0, 0, 4), d4(3, 0, 0, 6), out4;
    D3DXVec4CatmullRom(&out4, &a4, &b4, &c4, &d4, 0.5f);
    EXPECT_D3DX_NEAR(out4, D3DXVECTOR4(1.5f, 0, 0, 3));
    // The two tangents are equal, so their midpoint weights of 1/8 and -1/8 cancel and leave the
    // average of b4 and c4.
    D3DXVec4Hermite(&out4, &b4, &b4, &c4, &b4, 0.5f);
    EXPECT_D3DX_NEAR(out4, D3DXVECTOR4(1.5f, 0, 0, 3));
    // At s = 1 the tangents have no weight, so the result is the second position, c.
    D3DXVec2Hermite(&out, &b, &b, &c, &b, 1.0f);
    EXPECT_D3DX_NEAR(out, c);
}

TEST(D3DXMathVector, BaryCentricWeighsTheCorners)
{
    // The corner weights are 1 - f - g, f and g. With f = g = 0.25 that gives 0.5 * v1 + 0.25 * v2
    // + 0.25 * v3 = (0.5, 0.5, 0.75).
    const D3DXVECTOR3 v1(1, 0, 0), v2(0, 2, 0), v3(0, 0, 3);
    const struct {
        float f, g;
        D3DXVECTOR3 expected;
    } cases[] = {
        {0, 0, v1}, {1, 0, v2}, {0, 1, v3}, {0.5f, 0.5f, {0, 1, 1.5f}}, {0.25f, 0.25f, {0.5f, 0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        D3DXVECTOR3 out;
        D3DXVec3BaryCentric(&out, &v1, &v2, &v3, c.f, c.g);
        EXPECT_D3DX_NEAR(out, c.expected);
    }
}

TEST(D3DXMathVector, InlineHelpersFollowTheirDefinitions)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), a(1, -2, 3), b(-4, 5, 0.5f);
    D3DXVECTOR3 out;
    EXPECT_EQ(*D3DXVec3Cross(&out, &x, &y), D3DXVECTOR3(0, 0, 1));
    out = a;
    D3DXVec3Cross(&out, &out, &b); // in place
    // Evaluates to (-16, -12.5, -3). Storing x before y and z were computed would spoil them, as
    // both read the first input's x.
    EXPECT_EQ(out, D3DXVECTOR3(-2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - (-2 * -4)));
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&out, &a), 0.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), -4 - 10 + 1.5f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 14.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&a), std::sqrt(14.0f));
    EXPECT_EQ(*D3DXVec3Lerp(&out, &a, &b, 0.5f), D3DXVECTOR3(-1.5f, 1.5f, 1.75f));
    // Minimum and maximum work per component, so the result can mix both inputs: here x and z come
    // from b and y from a.
    EXPECT_EQ(*D3DXVec3Minimize(&out, &a, &b), D3DXVECTOR3(-4, -2, 0.5f));
    EXPECT_EQ(*D3DXVec3Maximize(&out, &a, &b), D3DXVECTOR3(1, 5, 3));
    EXPECT_EQ(*D3DXVec3Scale(&out, &a, 2), D3DXVECTOR3(2, -4, 6));
    EXPECT_EQ(*D3DXVec3Add(&out, &a, &b), D3DXVECTOR3(-3, 3, 3.5f));
    EXPECT_EQ(*D3DXVec3Subtract(&out, &a, &b), D3DXVECTOR3(5, -7, 2.5f));

    const D3DXVECTOR2 u(1, 0), v(0, 1);
    // The value is u.x * v.y - u.y * v.x, positive when the second vector lies counter-clockwise
    // of the first; swapping them flips the sign.
    EXPECT_GT(D3DXVec2CCW(&u, &v), 0.0f);
    EXPECT_LT(D3DXVec2CCW(&v, &u), 0.0f);
    const D3DXVECTOR4 p(1, 2, 3, 4), ones(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(D3DXVec4Dot(&p, &ones), 10.0f);
    EXPECT_FLOAT_EQ(D3DXVec4Length(&p), std::sqrt(30.0f));
}

TEST(D3DXMathVector, FourDimensionalCrossIsOrthogonalToItsInputs)
{
    const D3DXVECTOR4 a(1, 2, 0, -1), b(0, 1, 3, 2), c(2, -1, 1, 0);
    D3DXVECTOR4 out;
    D3DXVec4Cross(&out, &a, &b, &c);
    EXPECT_NEAR(D3DXVec4Dot(&out, &a), 0.0f, 1e-5f);
    EXPECT_NEAR(D3DXVec4Dot(&out, &b), 0.0f, 1e-5f);
    EXPECT_NEAR(D3DXVec4Dot(&out, &c), 0.0f, 1e-5f);
    // A zero vector would pass the three dot checks above, so the length rules it out.
    EXPECT_GT(D3DXVec4Length(&out), 1.0f);
    const D3DXVECTOR4 ex(1, 0, 0, 0), ey(0, 1, 0, 0), ez(0, 0, 1, 0);
    // Orthogonality leaves the sign open; this case fixes it, with the x, y and z axes in that
    // order giving -w.
    EXPECT_EQ(*D3DXVec4Cross(&out, &ex, &ey, &ez), D3DXVECTOR4(0, 0, 0, -1));
}

} // namespace
