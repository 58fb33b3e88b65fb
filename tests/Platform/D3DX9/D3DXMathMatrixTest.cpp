/*
 * Checks the D3DX matrix functions mainly by what their matrices do to points, and by elements
 * worked out by hand where the layout itself matters. Small wrappers return matrices by value, so
 * a case can be written as one expression, and TransformCoord carries a point through the result.
 * Vectors are rows here, so in a product the left matrix acts first; the expected values
 * throughout depend on that. Results that involve rounding are compared within a tolerance, while
 * whole-number results and untouched outputs are compared exactly.
 */
#include "Platform/D3DX9/D3DXMathExpect.h"

#include <vector>

namespace {

using D3DXMathExpect::Identity;

// The D3DX builders return the pointer they were given, so dereferencing it copies the local
// matrix before it goes out of scope. The wrappers below rely on the same thing.
D3DXMATRIX Scaling(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixScaling(&m, x, y, z);
}
D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}
D3DXMATRIX RotationX(float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationX(&m, a);
}
D3DXMATRIX RotationY(float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationY(&m, a);
}
D3DXMATRIX RotationZ(float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationZ(&m, a);
}
// The axis is taken by value so that callers can pass a braced list, yet the D3DX function still
// gets an address. It need not have unit length.
D3DXMATRIX RotationAxis(D3DXVECTOR3 axis, float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationAxis(&m, &axis, a);
}
D3DXMATRIX YawPitchRoll(float yaw, float pitch, float roll)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
}
D3DXMATRIX PerspectiveFovLH(float fovy, float aspect, float zn, float zf)
{
    D3DXMATRIX m;
    return *D3DXMatrixPerspectiveFovLH(&m, fovy, aspect, zn, zf);
}
// Treats v as a point with w = 1 and divides the result by its w. The projection and shadow tests
// need that division; for affine matrices w stays 1.
D3DXVECTOR3 TransformCoord(D3DXVECTOR3 v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}
// A quaternion holds half the angle: a quarter turn gives (0, 0, sin 45, cos 45), about (0, 0,
// 0.707, 0.707).
D3DXQUATERNION AboutZ(float angle)
{
    return D3DXQUATERNION(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

constexpr float kHalfPi = D3DX_PI / 2;

// A matrix with no special structure, to catch a wrong cofactor anywhere in the inverse.
const D3DXMATRIX kGeneral(2, 1, 0, 3, 1, 3, 1, 0, 0, 2, 4, 2, 1, 0, 1, 5);

// The far plane lies 10000 times as far away as the near one, which gives the inverse elements of
// very different size. The returned output pointer signals success, and a null determinant pointer
// is allowed.
TEST(D3DXMathMatrix, PerspectiveFovLHTimesItsInverseIsTheIdentity)
{
    const D3DXMATRIX projection = PerspectiveFovLH(D3DX_PI / 4, 16.0f / 9.0f, 0.5f, 5000.0f);
    D3DXMATRIX inverse;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, nullptr, &projection), &inverse);
    EXPECT_D3DX_NEAR(projection * inverse, Identity());
    EXPECT_D3DX_NEAR(inverse * projection, Identity());
}

TEST(D3DXMathMatrix, PerspectiveFovLHHasTheDocumentedElements)
{
    // fov 90 degrees: yScale = cot(45) = 1; xScale = yScale / aspect; zf / (zf - zn) = 1.01.
    const D3DXMATRIX m = PerspectiveFovLH(kHalfPi, 2.0f, 1.0f, 101.0f);
    // The last row's -1.01 is -zn * zf / (zf - zn) = -101 / 100. The 1 at the end of the third row
    // copies view-space z into w for the later perspective division.
    EXPECT_D3DX_NEAR(m, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0));
}

TEST(D3DXMathMatrix, InverseUndoesTheMatrixAndReportsTheDeterminant)
{
    D3DXMATRIX transformation;
    const D3DXVECTOR3 scaling(1, 2, 3), centre(1, 1, 0), translation(4, -5, 6);
    const D3DXQUATERNION rotation = AboutZ(0.7f);
    D3DXMatrixTransformation(&transformation, nullptr, nullptr, &scaling, &centre, &rotation, &translation);
    // Expected determinants come from the structure where there is one: 2 * 3 * 4 = 24 for the
    // scale, the diagonal 2 * 3 * 4 * 0.5 = 12 for the triangular matrix, and 1 * 2 * 3 = 6 for
    // the composed one, since turning and moving leave the determinant alone.
    const struct {
        const char* name;
        D3DXMATRIX m;
        float determinant;
    } cases[] = {
        {"identity", Identity(), 1.0f},
        {"scale then translate", Scaling(2, 3, 4) * Translation(1, 2, 3), 24.0f},
        {"yaw pitch roll", YawPitchRoll(0.3f, -1.1f, 2.0f), 1.0f},
        {"triangular", D3DXMATRIX(2, 0, 0, 0, 1, 3, 0, 0, 0, 1, 4, 0, 3, 0, 2, 0.5f), 12.0f},
        {"general", kGeneral, 32.0f},
        {"transformation", transformation, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX inverse;
        // No case expects 0, so a function that forgot to write the determinant would be noticed.
        float determinant = 0.0f;
        ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &c.m), &inverse);
        EXPECT_NEAR(determinant, c.determinant, 1e-4f);
        EXPECT_NEAR(D3DXMatrixDeterminant(&c.m), c.determinant, 1e-4f);
        EXPECT_D3DX_NEAR(c.m * inverse, Identity());
        EXPECT_D3DX_NEAR(inverse * c.m, Identity());
    }
}

// Null is the failure signal. The determinant is still written, as 0, but the output matrix must
// keep its earlier contents so that a caller can carry on with the old value.
TEST(D3DXMathMatrix, InverseOfASingularMatrixIsNullAndLeavesTheOutputAlone)
{
    const D3DXMATRIX cases[] = {
        Scaling(1, 0, 1),                                           // a zero row
        D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1), // two dependent rows
        D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    };
    for (const D3DXMATRIX& m : cases) {
        // Filled anew for each case with values that none of the inputs would produce, so a
        // partial write shows. The comparisons can be exact because the determinants of these
        // whole-number inputs cancel to exactly 0.
        D3DXMATRIX out = Translation(7, 8, 9);
        float determinant = 123.0f;
        EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &m), nullptr);
        EXPECT_EQ(determinant, 0.0f);
        EXPECT_EQ(out, Translation(7, 8, 9));
    }
}

// Callers may pass one matrix as both input and output. A function that stored elements while
// still reading its input would mix old and new values, so each in-place result is compared with
// one written to separate storage or with the untouched source.
TEST(D3DXMathMatrix, FunctionsAcceptTheirOutputAsAnInput)
{
    D3DXMATRIX m = kGeneral;
    D3DXMATRIX expected;
    D3DXMatrixInverse(&expected, nullptr, &kGeneral);
    EXPECT_EQ(D3DXMatrixInverse(&m, nullptr, &m), &m);
    EXPECT_D3DX_NEAR(m, expected);

    m = kGeneral;
    D3DXMatrixMultiply(&expected, &kGeneral, &kGeneral);
    EXPECT_EQ(D3DXMatrixMultiply(&m, &m, &m), &m);
    EXPECT_D3DX_NEAR(m, expected);

    m = kGeneral;
    D3DXMatrixTranspose(&m, &m);
    // kGeneral has 3 at _14 and 1 at _41, so the check on _41 passes only if the two corners
    // really changed places.
    EXPECT_EQ(m._12, kGeneral._21);
    EXPECT_EQ(m._41, kGeneral._14);
}

TEST(D3DXMathMatrix, MultiplyAppliesTheLeftMatrixFirst)
{
    // Row vectors: p x (T x S) translates and then scales.
    EXPECT_EQ(Translation(1, 2, 3) * Scaling(2, 2, 2),
              D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1));
    // Scaling first leaves the offset at (1, 2, 3); in the order above the offset is scaled too
    // and becomes (2, 4, 6).
    EXPECT_EQ(Scaling(2, 2, 2) * Translation(1, 2, 3),
              D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1));
    const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMATRIX product, transposed;
    D3DXMatrixMultiply(&product, &a, &kGeneral);
    // Each element is a row of a times a column of kGeneral. For _23 that is row (5, 6, 7, 8) with
    // column (0, 1, 4, 1), or 0 + 6 + 28 + 8 = 42.
    EXPECT_EQ(product._11, 1 * 2 + 2 * 1 + 3 * 0 + 4 * 1);
    EXPECT_EQ(product._23, 5 * 0 + 6 * 1 + 7 * 4 + 8 * 1);
    EXPECT_EQ(product._44, 13 * 3 + 14 * 0 + 15 * 2 + 16 * 5);
    D3DXMatrixMultiplyTranspose(&transposed, &a, &kGeneral);
    // The result is the transpose of the whole product, not a product with one transposed factor,
    // so 42 moves from _23 to _32.
    EXPECT_EQ(transposed._32, product._23);
}

TEST(D3DXMathMatrix, RotationsTurnAxesAsDocumented)
{
    // The quarter turns carry y to z, z to x and x to y. A third of a turn about (1, 1, 1) cycles
    // the axes in the same way. In the combined cases roll acts first, then pitch, then yaw: y is
    // pitched onto z, and yaw then takes z to x.
    const struct {
        const char* name;
        D3DXMATRIX m;
        D3DXVECTOR3 in, out;
    } cases[] = {
        {"x", RotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"y", RotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {"z", RotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"axis z, not unit length", RotationAxis({0, 0, 2}, kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"axis (1,1,1) 120 degrees", RotationAxis({1, 1, 1}, 2 * D3DX_PI / 3), {1, 0, 0}, {0, 1, 0}},
        {"axis -x", RotationAxis({-1, 0, 0}, kHalfPi), {0, 1, 0}, {0, 0, -1}},
        {"yaw only", YawPitchRoll(kHalfPi, 0, 0), {0, 0, 1}, {1, 0, 0}},
        {"pitch then yaw", YawPitchRoll(kHalfPi, kHalfPi, 0), {0, 1, 0}, {1, 0, 0}},
        {"roll then pitch", YawPitchRoll(0, kHalfPi, kHalfPi), {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_D3DX_NEAR(TransformCoord(c.in, c.m), c.out);
    }
}

TEST(D3DXMathMatrix, RotationAxisAgreesWithTheAxisRotations)
{
    // Covers a negative angle, no turn at all and one close to half a turn, so a wrong sign of the
    // sine or cosine cannot hide.
    for (float angle : {-2.5f, 0.0f, 0.4f, 3.0f}) {
        EXPECT_D3DX_NEAR(RotationAxis({1, 0, 0}, angle), RotationX(angle));
        EXPECT_D3DX_NEAR(RotationAxis({0, 1, 0}, angle), RotationY(angle));
        EXPECT_D3DX_NEAR(RotationAxis({0, 0, 1}, angle), RotationZ(angle));
    }
    // Reading the product from the left gives roll about z, pitch about x, then yaw about y.
    EXPECT_D3DX_NEAR(YawPitchRoll(0.3f, 0.5f, 0.7f), RotationZ(0.7f) * RotationX(0.5f) * RotationY(0.3f));
}

TEST(D3DXMathMatrix, ProjectionsMapTheirVolumeToClipSpace)
{
    // Storage for the case table. The builders return their output pointer, so one row creates a
    // matrix and the next can test another point with the same one.
    D3DXMATRIX m[12];
    // Points are corners or centres of each volume. With a 90 degree field of view and aspect 2,
    // the half height equals the distance and the half width is twice that: (2, 1) at z = 1 and
    // (20, 10) at z = 10. Left-handed volumes lie along +z, right-handed ones along -z. Clip depth
    // runs from 0 at the near plane to 1 at the far plane in both.
    const struct {
        const char* name;
        D3DXMATRIX* m;
        D3DXVECTOR3 in, out;
    } cases[] = {
        {"fov LH near corner", D3DXMatrixPerspectiveFovLH(&m[0], kHalfPi, 2, 1, 10), {2, 1, 1}, {1, 1, 0}},
        {"fov LH far centre", &m[0], {0, 0, 10}, {0, 0, 1}},
        {"fov RH near corner", D3DXMatrixPerspectiveFovRH(&m[1], kHalfPi, 2, 1, 10), {2, 1, -1}, {1, 1, 0}},
        {"fov RH far corner", &m[1], {-20, -10, -10}, {-1, -1, 1}},
        {"LH", D3DXMatrixPerspectiveLH(&m[2], 4, 2, 1, 10), {2, 1, 1}, {1, 1, 0}},
        {"LH far", &m[2], {-20, -10, 10}, {-1, -1, 1}},
        {"RH", D3DXMatrixPerspectiveRH(&m[3], 4, 2, 1, 10), {2, 1, -1}, {1, 1, 0}},
        {"off-centre LH", D3DXMatrixPerspectiveOffCenterLH(&m[4], -1, 3, -2, 2, 1, 10), {3, 2, 1}, {1, 1, 0}},
        {"off-centre LH far", &m[4], {-10, -20, 10}, {-1, -1, 1}},
        {"off-centre RH",
         D3DXMatrixPerspectiveOffCenterRH(&m[5], -1, 3, -2, 2, 1, 10),
         {3, 2, -1},
         {1, 1, 0}},
        {"ortho LH", D3DXMatrixOrthoLH(&m[6], 4, 2, 1, 11), {2, 1, 1}, {1, 1, 0}},
        {"ortho LH far", &m[6], {-2, -1, 11}, {-1, -1, 1}},
        {"ortho RH", D3DXMatrixOrthoRH(&m[7], 4, 2, 1, 11), {2, 1, -11}, {1, 1, 1}},
        {"ortho off-centre LH", D3DXMatrixOrthoOffCenterLH(&m[8], 0, 8, 0, 4, 0, 10), {0, 0, 0}, {-1, -1, 0}},
        {"ortho off-centre LH far", &m[8], {8, 4, 10}, {1, 1, 1}},
        {"ortho off-centre RH", D3DXMatrixOrthoOffCenterRH(&m[9], 0, 8, 0, 4, 0, 10), {8, 4, -10}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The division by w does the narrowing: x = -20 at z = 10 is first scaled by 0.5 to -10,
        // then divided by w = 10 to give -1.
        EXPECT_D3DX_NEAR(TransformCoord(c.in, *c.m), c.out);
    }
}

// The view matrix moves the eye to the origin, and the target lands on the z axis at its distance
// from the eye, 10 in the first setup.
TEST(D3DXMathMatrix, LookAtPutsTheEyeAtTheOriginFacingTheTarget)
{
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, -10, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    EXPECT_D3DX_NEAR(TransformCoord(eye, view), D3DXVECTOR3(0, 0, 0));
    EXPECT_D3DX_NEAR(TransformCoord(at, view), D3DXVECTOR3(0, 0, 10));
    EXPECT_D3DX_NEAR(TransformCoord({0, 0, 1}, view), D3DXVECTOR3(0, 1, 10));  // up stays up
    EXPECT_D3DX_NEAR(TransformCoord({1, 0, 0}, view), D3DXVECTOR3(-1, 0, 10)); // x axis = up x forward

    const D3DXVECTOR3 eyeRH(0, 0, 5), yUp(0, 1, 0);
    // In a right-handed view z points from the target back to the eye, so the target is at -5.
    // World x stays on the right because y x z = x.
    D3DXMatrixLookAtRH(&view, &eyeRH, &at, &yUp);
    EXPECT_D3DX_NEAR(TransformCoord(at, view), D3DXVECTOR3(0, 0, -5));
    EXPECT_D3DX_NEAR(TransformCoord({1, 0, 0}, view), D3DXVECTOR3(1, 0, -5));
}

TEST(D3DXMathMatrix, TransformationComposesAboutTheGivenCentres)
{
    const D3DXVECTOR3 scaling(2, 2, 2), centre(1, 0, 0), translation(0, 0, 5);
    const D3DXQUATERNION quarterTurn = AboutZ(kHalfPi);
    D3DXMATRIX m;

    // Scale about the origin, turn about (1, 0, 0), move.
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scaling, &centre, &quarterTurn, &translation);
    // (1, 0, 0) is scaled to (2, 0, 0), lies (1, 0, 0) from the centre, turns to (0, 1, 0), goes
    // back to (1, 1, 0) and is moved to (1, 1, 5).
    EXPECT_D3DX_NEAR(TransformCoord({1, 0, 0}, m), D3DXVECTOR3(1, 1, 5));
    // The affine form takes a single factor for all axes, so 2 must give the same result as the
    // scaling vector (2, 2, 2).
    D3DXMatrixAffineTransformation(&m, 2.0f, &centre, &quarterTurn, &translation);
    EXPECT_D3DX_NEAR(TransformCoord({1, 0, 0}, m), D3DXVECTOR3(1, 1, 5));

    // The scaling centre stays put.
    const D3DXVECTOR3 scalingCentre(1, 1, 1);
    // A null argument leaves its step out. The origin lies (-1, -1, -1) from the scaling centre;
    // doubled and added back to the centre, that gives (-1, -1, -1).
    D3DXMatrixTransformation(&m, &scalingCentre, nullptr, &scaling, nullptr, nullptr, nullptr);
    EXPECT_D3DX_NEAR(TransformCoord(scalingCentre, m), scalingCentre);
    EXPECT_D3DX_NEAR(TransformCoord({0, 0, 0}, m), D3DXVECTOR3(-1, -1, -1));

    // Scaling (2, 1, 1) along axes turned 45 degrees about z stretches the diagonal x = y only.
    const D3DXVECTOR3 stretchX(2, 1, 1);
    const D3DXQUATERNION eighthTurn = AboutZ(D3DX_PI / 4);
    // The scaling rotation turns only the axes of the stretch, not the picture itself: (1, 1, 0)
    // doubles in length while (1, -1, 0), at right angles to it, is unchanged.
    D3DXMatrixTransformation(&m, nullptr, &eighthTurn, &stretchX, nullptr, nullptr, nullptr);
    EXPECT_D3DX_NEAR(TransformCoord({1, 1, 0}, m), D3DXVECTOR3(2, 2, 0));
    EXPECT_D3DX_NEAR(TransformCoord({1, -1, 0}, m), D3DXVECTOR3(1, -1, 0));

    // All null: the identity.
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
}

TEST(D3DXMathMatrix, TextureTransformationWithAFlatScaleTurnsAboutTheCentre)
{
    // A 2-D texture matrix: scale z 0, turn about (0.5, 0.5), scroll.
    const D3DXVECTOR3 scaling(1, 1, 0), centre(0.5f, 0.5f, 0), scroll(0.25f, 0, 0);
    const D3DXQUATERNION quarterTurn = AboutZ(kHalfPi);
    D3DXMATRIX m;
    // A zero scale must be accepted here although the matrix then has no inverse. (1, 0.5, 3) lies
    // (0.5, 0) from the centre, turns to (0, 0.5), returns to (0.5, 1) and scrolls to (0.75, 1),
    // with z flattened to 0.
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scaling, &centre, &quarterTurn, &scroll);
    EXPECT_D3DX_NEAR(TransformCoord({0.5f, 0.5f, 0}, m), D3DXVECTOR3(0.75f, 0.5f, 0));
    EXPECT_D3DX_NEAR(TransformCoord({1, 0.5f, 3}, m), D3DXVECTOR3(0.75f, 1, 0));
}

TEST(D3DXMathMatrix, TwoDimensionalTransformationsWorkInTheXYPlane)
{
    D3DXMATRIX m;
    const D3DXVECTOR2 scaling(2, 3), centre(1, 0), translation(10, 20);
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scaling, &centre, kHalfPi, &translation);
    D3DXVECTOR2 p(1, 1);
    D3DXVec2TransformCoord(&p, &p, &m);
    // (1, 1) -> scaled (2, 3) -> about (1, 0): (1, 3) turned is (-3, 1), plus centre (-2, 1) -> moved (8,
    // 21).
    EXPECT_D3DX_NEAR(p, D3DXVECTOR2(8, 21));
    // The third axis passes through unscaled.
    EXPECT_FLOAT_EQ(m._33, 1.0f);

    D3DXMatrixAffineTransformation2D(&m, 2.0f, &centre, kHalfPi, &translation);
    // Set again because the previous transform wrote its result over p.
    p = D3DXVECTOR2(1, 1);
    D3DXVec2TransformCoord(&p, &p, &m);
    // (2, 2) -> about (1, 0): (1, 2) turned is (-2, 1), plus centre (-1, 1) -> (9, 21).
    EXPECT_D3DX_NEAR(p, D3DXVECTOR2(9, 21));
}

// Composes a matrix from known parts and takes it apart again. The parts are unique here because
// the scales are positive and no centre or scaling rotation is used.
TEST(D3DXMathMatrix, DecomposeRecoversWhatTransformationComposed)
{
    const D3DXVECTOR3 axis(1, -2, 0.5f);
    D3DXQUATERNION tilted;
    // The axis is not of unit length; the function normalizes it, so the result is still a unit
    // quaternion.
    D3DXQuaternionRotationAxis(&tilted, &axis, 2.2f);
    const struct {
        D3DXVECTOR3 scale;
        D3DXQUATERNION rotation;
        D3DXVECTOR3 translation;
    } cases[] = {
        {{1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0}},
        {{2, 3, 4}, AboutZ(0.6f), {1, -2, 3}},
        {{0.5f, 0.5f, 0.5f}, tilted, {-7, 0, 100}},
        {{1, 2, 1}, AboutZ(D3DX_PI), {0, 0, 0}}, // half turn: the trace is negative
    };
    for (const auto& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixTransformation(&m, nullptr, nullptr, &c.scale, nullptr, &c.rotation, &c.translation);
        D3DXVECTOR3 scale, translation;
        D3DXQUATERNION rotation;
        ASSERT_EQ(D3DXMatrixDecompose(&scale, &rotation, &translation, &m), S_OK);
        EXPECT_D3DX_NEAR(scale, c.scale);
        // Decomposition may return either sign of the quaternion, so a component-wise comparison
        // would be too strict. In the half-turn case w is close to 0, and a formula that divides
        // by w alone would fail there.
        EXPECT_SAME_ROTATION(rotation, c.rotation);
        EXPECT_D3DX_NEAR(translation, c.translation);
    }
}

// Rotation is recovered by dividing the scale out of the matrix rows. A row of zero length has no
// direction left, so the call must fail.
TEST(D3DXMathMatrix, DecomposeRefusesAZeroScale)
{
    const D3DXMATRIX flat = Scaling(1, 1, 0) * Translation(1, 2, 3);
    D3DXVECTOR3 scale, translation;
    D3DXQUATERNION rotation;
    EXPECT_EQ(D3DXMatrixDecompose(&scale, &rotation, &translation, &flat), static_cast<HRESULT>(0x8876086Cu));
}

TEST(D3DXMathMatrix, ReflectMirrorsAboutTheNormalizedPlane)
{
    const D3DXPLANE z2(0, 0, 3, -6); // z = 2, not normalized
    D3DXMATRIX m;
    // The plane 3z - 6 = 0 is z = 2, so z = 5 lies 3 above it and lands 3 below, at -1. Without
    // normalizing, the factor of 3 would distort the distance. A point on the plane stays put, and
    // reflecting twice gives the identity.
    D3DXMatrixReflect(&m, &z2);
    EXPECT_D3DX_NEAR(TransformCoord({1, 2, 5}, m), D3DXVECTOR3(1, 2, -1));
    EXPECT_D3DX_NEAR(TransformCoord({4, -1, 2}, m), D3DXVECTOR3(4, -1, 2));
    EXPECT_D3DX_NEAR(m * m, Identity());

    const D3DXPLANE diagonal(1, 1, 0, 0); // x + y = 0
    D3DXMatrixReflect(&m, &diagonal);
    // (1, 0) is 1 / sqrt(2) from the plane. Subtracting twice that along the unit normal takes
    // away (1, 1) and leaves (0, -1).
    EXPECT_D3DX_NEAR(TransformCoord({1, 0, 7}, m), D3DXVECTOR3(0, -1, 7));
}

TEST(D3DXMathMatrix, ShadowFlattensOntoThePlaneAwayFromTheLight)
{
    const D3DXPLANE ground(0, 2, 0, 0); // y = 0, not normalized
    D3DXMATRIX m;
    // With w = 1 the light is a position. The ray from height 10 through (1, 5, 0) has gone
    // halfway down at x = 1, so it meets the ground at x = 2. Points already on the ground do not
    // move.
    const D3DXVECTOR4 pointLight(0, 10, 0, 1);
    D3DXMatrixShadow(&m, &pointLight, &ground);
    EXPECT_D3DX_NEAR(TransformCoord({1, 5, 0}, m), D3DXVECTOR3(2, 0, 0));
    EXPECT_D3DX_NEAR(TransformCoord({3, 0, -4}, m), D3DXVECTOR3(3, 0, -4));

    // With w = 0 the light is a direction and the rays are parallel, so a point under an overhead
    // light drops straight down.
    const D3DXVECTOR4 overhead(0, 1, 0, 0); // directional, pointing toward the light
    D3DXMatrixShadow(&m, &overhead, &ground);
    EXPECT_D3DX_NEAR(TransformCoord({3, 7, 2}, m), D3DXVECTOR3(3, 0, 2));
}

TEST(D3DXMathMatrix, IdentityIsRecognisedExactly)
{
    D3DXMATRIX m = Identity();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    // Both this offset and the one below are far inside kTolerance, so a tolerant comparison would
    // accept them. The function must not.
    m._43 = 1e-7f;
    EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
    m = Identity();
    m._44 = 0.9999999f;
    EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
}

TEST(D3DXMathMatrix, AlignedMatricesSitOnSixteenByteBoundaries)
{
    // These assertions cover the type alone; the loop below checks the heap storage that
    // std::vector obtains for it. A size of 64 is 16 floats with no padding, so the elements stay
    // aligned one after another.
    static_assert(alignof(D3DXMATRIXA16) == 16);
    static_assert(sizeof(D3DXMATRIXA16) == 64);
    std::vector<D3DXMATRIXA16> keys(5, D3DXMATRIXA16(Identity()));
    for (const auto& key : keys)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&key) % 16, 0u);
    // A plain matrix can be assigned to an aligned element, and aligned operands multiply into a
    // plain result. keys[0] is still the identity, so the product equals the translation exactly.
    keys[3] = Translation(1, 2, 3);
    EXPECT_EQ(keys[3]._42, 2.0f);
    const D3DXMATRIX product = keys[3] * keys[0];
    EXPECT_EQ(product, Translation(1, 2, 3));
}

} // namespace
