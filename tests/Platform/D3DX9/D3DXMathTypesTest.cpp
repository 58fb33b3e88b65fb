/*
 * Checks the math types themselves: their layout, operators and conversions, along with the colour
 * and angle helpers. Layout is settled at compile time by static assertions, so a type that grows
 * or stops being copyable as raw bytes breaks the build before a test runs. The runtime tests
 * chain operators on small values that floats hold exactly, which permits exact comparison, and
 * use a tolerance where decimal fractions round. Colour conversion gets the closest look, with
 * clamping, rounding, NaN and a round trip through packed values.
 */
#include "Platform/D3DX9/D3DXMathExpect.h"

#include <type_traits>

namespace {

// These sizes leave room for the floats alone, with no padding or hidden members, so arrays of the
// types can be read as plain float data.
static_assert(sizeof(D3DXVECTOR2) == 8 && sizeof(D3DXVECTOR3) == 12 && sizeof(D3DXVECTOR4) == 16);
static_assert(sizeof(D3DXMATRIX) == 64 && sizeof(D3DXQUATERNION) == 16 && sizeof(D3DXPLANE) == 16);
static_assert(sizeof(D3DXCOLOR) == 16);
// Trivial copyability is what allows these objects to be copied with memcpy, for instance into a
// locked buffer.
static_assert(std::is_trivially_copyable_v<D3DXMATRIX> && std::is_trivially_copyable_v<D3DXVECTOR3>);
static_assert(std::is_trivially_copyable_v<D3DXCOLOR> && std::is_trivially_copyable_v<D3DXMATRIXA16>);
// The derivation lets a D3DX object be passed by pointer or reference where Direct3D takes its
// plain struct.
static_assert(std::is_base_of_v<D3DVECTOR, D3DXVECTOR3> && std::is_base_of_v<D3DMATRIX, D3DXMATRIX>);

TEST(D3DXMathTypes, VectorOperators)
{
    D3DXVECTOR3 v(1, 2, 3);
    const D3DXVECTOR3 w(0.5f, -1, 2);
    EXPECT_EQ(v * 2, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(2 * v, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(v / 2, D3DXVECTOR3(0.5f, 1, 1.5f));
    EXPECT_EQ(v + w, D3DXVECTOR3(1.5f, 1, 5));
    EXPECT_EQ(v - w, D3DXVECTOR3(0.5f, 3, 1));
    EXPECT_EQ(-v, D3DXVECTOR3(-1, -2, -3));
    EXPECT_TRUE(v != w);
    EXPECT_FALSE(v == w);
    v += w;
    EXPECT_EQ(v, D3DXVECTOR3(1.5f, 1, 5));
    // Subtracting w restores (1, 2, 3) exactly, and then * 4 / 2 gives (2, 4, 6).
    v -= w;
    v *= 4;
    v /= 2;
    EXPECT_EQ(v, D3DXVECTOR3(2, 4, 6));
    const float* f = v;
    EXPECT_EQ(f[2], 6.0f);
    // The conversion points at the vector's own storage, so writing through it changes v.x.
    static_cast<float*>(v)[0] = 9;
    EXPECT_EQ(v.x, 9.0f);

    const D3DVECTOR plain{7, 8, 9};
    const D3DXVECTOR3 fromPlain = plain;
    EXPECT_EQ(fromPlain, D3DXVECTOR3(7, 8, 9));
    const float raw[4] = {1, 2, 3, 4};
    EXPECT_EQ(D3DXVECTOR4(raw), D3DXVECTOR4(1, 2, 3, 4));
    EXPECT_EQ(D3DXVECTOR4(plain, 1), D3DXVECTOR4(7, 8, 9, 1));
    // The two-component constructor reads just the first two floats of raw: (1, 2) * 3 - (1, 1) =
    // (2, 5).
    EXPECT_EQ(D3DXVECTOR2(raw) * 3 - D3DXVECTOR2(1, 1), D3DXVECTOR2(2, 5));
    EXPECT_EQ(0.5f * D3DXVECTOR4(2, 4, 6, 8), D3DXVECTOR4(1, 2, 3, 4));
    EXPECT_EQ(D3DXVECTOR3{}, D3DXVECTOR3(0, 0, 0)); // value-initialisation zeroes
}

TEST(D3DXMathTypes, MatrixOperators)
{
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Call indices count from 0 while member names count from 1, so (1, 2) is _23 and (3, 0) is
    // _41.
    EXPECT_EQ(m(1, 2), 7.0f);
    m(3, 0) = 20;
    EXPECT_EQ(m._41, 20.0f);
    // Storage runs row by row, so index 4 is the first element of the second row.
    EXPECT_EQ(static_cast<const float*>(m)[4], 5.0f);

    const D3DXMATRIX identity = D3DXMathExpect::Identity();
    EXPECT_EQ(m * identity, m);
    EXPECT_EQ(identity * m, m);
    EXPECT_EQ((m + identity)._11, 2.0f);
    EXPECT_EQ((m - m), D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ((2 * m)._44, 32.0f);
    EXPECT_EQ((m / 2)._12, 1.0f);
    EXPECT_EQ((-m)._21, -5.0f);

    D3DXMATRIX scaled = identity;
    scaled *= 3.0f;
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 1, 0, 0);
    scaled *= moved; // scale then move
    // The scalar multiplied all sixteen elements, _44 included, so the last row is 3 * (1, 0, 0,
    // 1) and the translation triples too.
    EXPECT_EQ(scaled._41, 3.0f);
    EXPECT_EQ(scaled._11, 3.0f);
    scaled += identity;
    scaled -= identity;
    scaled /= 3.0f;
    EXPECT_EQ(scaled._11, 1.0f);
    // Dividing by 3 restores the diagonal but leaves _41 at 1, so the translation remains.
    EXPECT_NE(scaled, identity);

    const float raw[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(D3DXMATRIX(raw), identity);
    const D3DMATRIX& plain = identity;
    EXPECT_EQ(D3DXMATRIX(plain), identity);
}

TEST(D3DXMathTypes, QuaternionAndPlaneOperators)
{
    const D3DXQUATERNION q(1, 2, 3, 4);
    EXPECT_EQ(q * 2, D3DXQUATERNION(2, 4, 6, 8));
    EXPECT_EQ(2 * q, q + q);
    EXPECT_EQ(q - q, D3DXQUATERNION(0, 0, 0, 0));
    // The minus applies first, then the division: -1 / 2 = -0.5.
    EXPECT_EQ(-q / 2, D3DXQUATERNION(-0.5f, -1, -1.5f, -2));

    D3DXPLANE p(1, 2, 3, 4);
    EXPECT_EQ(p * 2, D3DXPLANE(2, 4, 6, 8));
    EXPECT_EQ(0.5f * p, p / 2);
    EXPECT_EQ(-p, D3DXPLANE(-1, -2, -3, -4));
    p *= 2;
    p /= 4;
    EXPECT_EQ(p, D3DXPLANE(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(static_cast<const float*>(p)[3], 2.0f);
}

TEST(D3DXMathTypes, ColourToAndFromDword)
{
    // The packed order is alpha, red, green, blue, while the constructor takes red, green, blue,
    // alpha: 0x80 is alpha, 0xFF red and 0x40 = 64 green.
    const D3DXCOLOR c(0x80FF4000u);
    EXPECT_D3DX_NEAR(c, D3DXCOLOR(1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f));

    // Each channel is clamped to 0..1, multiplied by 255, raised by 0.5 and truncated. In the
    // fourth row 0.003 gives 1.265 -> 1 and 0.998 gives 254.99 -> 254. NaN must become 0, since
    // converting it to an integer is undefined.
    const struct {
        D3DXCOLOR colour;
        DWORD argb;
    } cases[] = {
        {{1, 0, 0, 1}, 0xFFFF0000u},
        {{0, 0, 0, 0}, 0x00000000u},
        {{1.5f, -0.2f, 0.5f, 0.25f}, 0x40FF0080u}, // clamped; 127.5 + 0.5 -> 128; 63.75 + 0.5 -> 64
        {{0.001f, 0.003f, 0.999f, 0.998f}, 0xFE0001FFu},
        {{std::nanf(""), 1, 1, 1}, 0xFF00FFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<DWORD>(c.colour), c.argb) << std::hex << c.argb;

    // Alpha, red and blue each run through all 256 byte values and green through 0 to 127. The
    // channels mostly differ from one another, so a swapped pair would show up.
    for (DWORD value = 0; value < 256; ++value) {
        const DWORD argb = D3DCOLOR_ARGB(value, 255 - value, value / 2, value ^ 0x5A);
        EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(argb)), argb);
    }
}

TEST(D3DXMathTypes, ColourAndColourValueShareTheirLayout)
{
    const D3DCOLORVALUE value{0.1f, 0.2f, 0.3f, 0.4f};
    D3DXCOLOR c = value;
    EXPECT_EQ(c, D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
    // This is a reference into c, not a copy, so the write to g below must be visible in c.
    D3DCOLORVALUE& view = c;
    view.g = 0.9f;
    EXPECT_EQ(c.g, 0.9f);
    const D3DCOLORVALUE* pointer = c;
    EXPECT_EQ(pointer->a, 0.4f);
    EXPECT_EQ(static_cast<const float*>(c)[2], 0.3f);

    c += D3DXCOLOR(0.1f, 0.1f, 0.1f, 0.1f);
    c *= 2;
    // Red goes 0.1 + 0.1 = 0.2, then doubles; 0.1 isn't exact in binary, hence the tolerance.
    EXPECT_NEAR(c.r, 0.4f, 1e-6f);
    EXPECT_EQ(-D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(-1, 0, 0, -1));
}

TEST(D3DXMathTypes, ColourFunctions)
{
    const D3DXCOLOR a(0.2f, 0.4f, 0.6f, 0.8f), b(1, 0, 0.5f, 1);
    D3DXCOLOR out;
    EXPECT_D3DX_NEAR(*D3DXColorLerp(&out, &a, &b, 0.5f), D3DXCOLOR(0.6f, 0.2f, 0.55f, 0.9f));
    EXPECT_D3DX_NEAR(*D3DXColorLerp(&out, &a, &b, 0), a);
    EXPECT_D3DX_NEAR(*D3DXColorModulate(&out, &a, &b), D3DXCOLOR(0.2f, 0, 0.3f, 0.8f));
    // Negation takes 1 - x for red, green and blue but keeps alpha at 0.8.
    EXPECT_D3DX_NEAR(*D3DXColorNegative(&out, &a), D3DXCOLOR(0.8f, 0.6f, 0.4f, 0.8f));
    // Sums and differences aren't clamped, so results above 1 and below 0 are expected here.
    EXPECT_D3DX_NEAR(*D3DXColorAdd(&out, &a, &b), D3DXCOLOR(1.2f, 0.4f, 1.1f, 1.8f));
    EXPECT_D3DX_NEAR(*D3DXColorSubtract(&out, &b, &a), D3DXCOLOR(0.8f, -0.4f, -0.1f, 0.2f));
    EXPECT_D3DX_NEAR(*D3DXColorScale(&out, &a, 0.5f), D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));

    EXPECT_D3DX_NEAR(*D3DXColorAdjustSaturation(&out, &a, 1), a);
    // With saturation 0 the three colour channels meet at one grey level; the test leaves that
    // level open and checks that alpha is unchanged.
    D3DXColorAdjustSaturation(&out, &a, 0);
    EXPECT_NEAR(out.r, out.g, 1e-6f);
    EXPECT_NEAR(out.g, out.b, 1e-6f);
    EXPECT_EQ(out.a, a.a);
    EXPECT_D3DX_NEAR(*D3DXColorAdjustContrast(&out, &a, 1), a);
    EXPECT_D3DX_NEAR(*D3DXColorAdjustContrast(&out, &a, 0), D3DXCOLOR(0.5f, 0.5f, 0.5f, 0.8f));
    // Contrast scales the distance from 0.5: for red, 0.5 + 2 * (0.2 - 0.5) = -0.1, again without
    // clamping.
    EXPECT_D3DX_NEAR(*D3DXColorAdjustContrast(&out, &a, 2), D3DXCOLOR(-0.1f, 0.3f, 0.7f, 0.8f));
}

TEST(D3DXMathTypes, AngleConversions)
{
    EXPECT_FLOAT_EQ(D3DXToRadian(180.0f), D3DX_PI);
    EXPECT_FLOAT_EQ(D3DXToDegree(D3DX_PI / 2), 90.0f);
    EXPECT_FLOAT_EQ(D3DX_PI * D3DX_1BYPI, 1.0f);
}

} // namespace
