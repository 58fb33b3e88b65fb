/*
 * Checks the conversion between packed Direct3D pixel formats and float RGBA images, block
 * compression included. The round-trip tests send a FloatImage through Encode into a byte vector
 * and back through Decode, then compare texels with a tolerance that suits the format's precision.
 * Bytes written by hand pin the layouts separately, because a round trip would still pass if
 * reading and writing shared one mistake. Both helpers derive the row pitch from the format, and
 * the tests share no state.
 */
#include "Platform/Codecs/PixelConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace Platform;

FloatImage Solid(UINT w, UINT h, ColorF c)
{
    FloatImage image(w, h);
    for (auto& p : image.pixels)
        p = c;
    return image;
}

// The buffer holds exactly one surface at the format's own row pitch. A refusal is recorded but
// does not stop the test: the zero-filled buffer is still returned and compared.
std::vector<BYTE> Encode(D3DFORMAT format, const FloatImage& image, bool dither = false)
{
    std::vector<BYTE> bytes(FormatSurfaceBytes(format, image.width, image.height));
    EXPECT_TRUE(EncodeSurface(format, image, bytes.data(), FormatRowBytes(format, image.width), dither));
    return bytes;
}

// DecodeSurface gets a pointer and a pitch but no length, so the bytes must cover a whole w x h
// surface.
FloatImage Decode(D3DFORMAT format, const std::vector<BYTE>& bytes, UINT w, UINT h)
{
    FloatImage image(w, h);
    EXPECT_TRUE(DecodeSurface(format, bytes.data(), FormatRowBytes(format, w), image));
    return image;
}

TEST(PixelConvert, SizesFollowTheFormats)
{
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_A8R8G8B8, 3, 2), 24u);
    // Rows are tightly packed: 3 pixels of 3 bytes over 2 rows make 18, not the 24 that rows
    // aligned to four bytes would take.
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_R8G8B8, 3, 2), 18u);
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_R5G6B5, 3, 2), 12u);
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_DXT1, 8, 8), 32u);
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_DXT5, 8, 8), 64u);
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_DXT1, 1, 1), 8u); // a partial block is a whole block
    // Five pixels need two blocks in each direction, so 2 x 2 blocks of 16 bytes.
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_DXT3, 5, 5), 64u);
    EXPECT_EQ(FormatSurfaceBytes(D3DFMT_UNKNOWN, 4, 4), 0u);
    EXPECT_FALSE(IsConvertibleFormat(D3DFMT_D24S8));
    EXPECT_TRUE(FormatHasAlpha(D3DFMT_A1R5G5B5));
    EXPECT_FALSE(FormatHasAlpha(D3DFMT_X8R8G8B8));
}

TEST(PixelConvert, ReadsTheDocumentedBitLayouts)
{
    // Pixels are listed in memory order, low byte first. The A4R4G4B4 bytes 70 3F form 0x3F70:
    // alpha 3, red 15, green 7, blue 0, each divided by 15. In V8U8 the byte 0x81 is the signed
    // value -127 and reads as -1.
    struct Case {
        D3DFORMAT format;
        std::vector<BYTE> pixel;
        ColorF expected;
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x10, 0x20, 0xFF, 0x80}, {1.0f, 32 / 255.0f, 16 / 255.0f, 128 / 255.0f}},
        {D3DFMT_X8R8G8B8, {0, 0, 0, 0}, {0, 0, 0, 1}}, // padding reads as opaque
        {D3DFMT_A8B8G8R8, {0xFF, 0, 0, 0xFF}, {1, 0, 0, 1}},
        {D3DFMT_R8G8B8, {0xFF, 0, 0}, {0, 0, 1, 1}},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, {1, 0, 0, 1}},
        {D3DFMT_A1R5G5B5, {0x00, 0x80}, {0, 0, 0, 1}},
        {D3DFMT_A4R4G4B4, {0x70, 0x3F}, {1, 7 / 15.0f, 0, 3 / 15.0f}},
        {D3DFMT_A8R3G3B2, {0xE0, 0x55}, {1, 0, 0, 0x55 / 255.0f}},
        {D3DFMT_L8, {0x80}, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {D3DFMT_A8L8, {0xFF, 0x40}, {1, 1, 1, 64 / 255.0f}},
        {D3DFMT_A8, {0xFF}, {0, 0, 0, 1}},
        {D3DFMT_V8U8, {0x7F, 0x81}, {1, -1, 1, 1}},
        {D3DFMT_R16F, {0x00, 0x3C}, {1, 1, 1, 1}},
        {D3DFMT_A2R10G10B10, {0xFF, 0x03, 0x00, 0xC0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const FloatImage image = Decode(c.format, c.pixel, 1, 1);
        EXPECT_NEAR(image.At(0, 0).r, c.expected.r, 1e-5);
        EXPECT_NEAR(image.At(0, 0).g, c.expected.g, 1e-5);
        EXPECT_NEAR(image.At(0, 0).b, c.expected.b, 1e-5);
        EXPECT_NEAR(image.At(0, 0).a, c.expected.a, 1e-5);
    }
}

TEST(PixelConvert, WritesRoundedValuesAndFillsPaddingBits)
{
    const FloatImage image = Solid(1, 1, {1.0f, 0.5f, 0.0f, 0.25f});
    // Alpha 0.25 x 15 = 3.75 rounds to 4, giving the word 0x4F80 with its low byte first.
    EXPECT_EQ(Encode(D3DFMT_A4R4G4B4, image), (std::vector<BYTE>{0x80, 0x4F})); // 0.5 x 15 rounds to 8
    EXPECT_EQ(Encode(D3DFMT_X8R8G8B8, image), (std::vector<BYTE>{0x00, 0x80, 0xFF, 0xFF}));
    // Red 31 << 10, green 16 << 5 and the padding bit 0x8000 add up to 0xFE00.
    EXPECT_EQ(Encode(D3DFMT_X1R5G5B5, image), (std::vector<BYTE>{0x00, 0xFE})); // green 16, top bit set
    EXPECT_EQ(Encode(D3DFMT_L8, Solid(1, 1, {1, 1, 1, 1})), (std::vector<BYTE>{0xFF}));
    // Out-of-range values clamp.
    EXPECT_EQ(Encode(D3DFMT_A8R8G8B8, Solid(1, 1, {2.0f, -1.0f, 0.0f, 1.0f})),
              (std::vector<BYTE>{0x00, 0x00, 0xFF, 0xFF}));
}

TEST(PixelConvert, NotANumberFromFloatSourcesIsStoredAsZero)
{
    // Comparisons with NaN are false, so a clamp built from them can let it through, and
    // converting NaN to an integer is undefined in C++. It has to be handled before the
    // conversion.
    const FloatImage nan = Solid(4, 4, {NAN, NAN, NAN, NAN});
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_L8, D3DFMT_V8U8, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        const std::vector<BYTE> bytes = Encode(format, nan);
        const FloatImage back = Decode(format, bytes, 4, 4);
        EXPECT_FALSE(std::isnan(back.At(0, 0).r));
        EXPECT_LE(back.At(0, 0).r, 0.01f);
    }
}

TEST(PixelConvert, EveryFormatKeepsAColourItCanRepresent)
{
    const ColorF c{0.8f, 0.4f, 0.2f, 0.6f};
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10,
                             D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F}) {
        SCOPED_TRACE(format);
        const FloatImage back = Decode(format, Encode(format, Solid(2, 2, c)), 2, 2);
        // Alpha 0.6 x 3 = 1.8 is stored as 2 and reads back as 2/3, about 0.07 off. Colour keeps
        // the tight limit, since half a step of 8 bits is about 0.002.
        const float tolerance = format == D3DFMT_A2R10G10B10 || format == D3DFMT_A2B10G10R10 ? 0.2f : 0.005f;
        EXPECT_NEAR(back.At(1, 1).r, c.r, 0.005f);
        EXPECT_NEAR(back.At(1, 1).g, c.g, 0.005f);
        EXPECT_NEAR(back.At(1, 1).b, c.b, 0.005f);
        EXPECT_NEAR(back.At(1, 1).a, c.a, tolerance); // two alpha bits hold only quarters
    }
}

TEST(PixelConvert, DitherSpreadsTheRoundingErrorOfNarrowFields)
{
    // 0.5 lies between two 5-bit levels; dithering mixes both so the average stays close.
    const FloatImage grey = Solid(4, 4, {0.5f, 0.5f, 0.5f, 1.0f});
    // Without dithering every texel takes the same level: 0.5 x 31 = 15.5 rounds to 16, and 16/31
    // is about 0.016 too bright.
    const FloatImage plain = Decode(D3DFMT_R5G6B5, Encode(D3DFMT_R5G6B5, grey, false), 4, 4);
    const FloatImage dithered = Decode(D3DFMT_R5G6B5, Encode(D3DFMT_R5G6B5, grey, true), 4, 4);
    float plainSum = 0, ditheredSum = 0, lowest = 1, highest = 0;
    for (size_t i = 0; i < 16; ++i) {
        plainSum += plain.pixels[i].r;
        ditheredSum += dithered.pixels[i].r;
        lowest = std::min(lowest, dithered.pixels[i].r);
        highest = std::max(highest, dithered.pixels[i].r);
    }
    // Different extremes prove that more than one level was used; the average must then also lie
    // strictly nearer to 0.5 than the plain one.
    EXPECT_LT(lowest, highest);
    EXPECT_LT(std::fabs(ditheredSum / 16 - 0.5f), std::fabs(plainSum / 16 - 0.5f));
}

TEST(PixelConvertDxt, DecodesHandMadeBlocks)
{
    ColorF texels[16];
    // DXT1, c0 = pure red > c1 = pure blue, every index 2 (2/3 red + 1/3 blue).
    const BYTE fourColour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA, 0xAA, 0xAA};
    // The endpoints are 0xF800 and 0x001F, low byte first; the larger one in front selects the
    // four-colour palette. 0xAA is binary 10 four times, one row of index 2.
    DecodeDxtBlock(D3DFMT_DXT1, fourColour, texels);
    EXPECT_NEAR(texels[5].r, 170 / 255.0f, 1e-5);
    EXPECT_NEAR(texels[5].b, 85 / 255.0f, 1e-5);
    EXPECT_EQ(texels[5].a, 1.0f);
    // DXT1 with c0 <= c1: index 3 is transparent black.
    const BYTE threeColour[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    // The same endpoints swapped select the three-colour palette, and 0xFF gives index 3 to a
    // whole row.
    DecodeDxtBlock(D3DFMT_DXT1, threeColour, texels);
    EXPECT_EQ(texels[0].a, 0.0f);
    EXPECT_EQ(texels[0].r, 0.0f);
    // DXT3: explicit alpha nibbles, texel 1 has 0xF, texel 0 has 0x0.
    const BYTE explicitAlpha[16] = {0xF0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    DecodeDxtBlock(D3DFMT_DXT3, explicitAlpha, texels);
    EXPECT_EQ(texels[0].a, 0.0f);
    EXPECT_EQ(texels[1].a, 1.0f);
    EXPECT_EQ(texels[1].g, 1.0f);
    // DXT5: alpha endpoints 255 and 0; texel 0 uses index 0 (255), texel 1 index 1 (0).
    const BYTE interpolated[16] = {255, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Alpha indices take three bits each from the lowest bit up: 0x08 is 001 000, so texel 0 gets
    // 0 and texel 1 gets 1.
    DecodeDxtBlock(D3DFMT_DXT5, interpolated, texels);
    EXPECT_EQ(texels[0].a, 1.0f);
    EXPECT_EQ(texels[1].a, 0.0f);
}

TEST(PixelConvertDxt, EncodedSurfacesDecodeCloseToTheSource)
{
    // Each 4x4 block sees four colours and four alpha values, so the four palette colours can
    // match them and the remaining error is mostly endpoint rounding.
    FloatImage image(8, 8);
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x)
            image.At(x, y) = {x / 7.0f, 1.0f - x / 7.0f, 0.5f,
                              y / 7.0f}; // colour along a line, as DXT stores it
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        const FloatImage back = Decode(format, Encode(format, image), 8, 8);
        float worstColour = 0, worstAlpha = 0;
        for (size_t i = 0; i < 64; ++i) {
            worstColour = std::max({worstColour, std::fabs(back.pixels[i].r - image.pixels[i].r),
                                    std::fabs(back.pixels[i].g - image.pixels[i].g)});
            worstAlpha = std::max(worstAlpha, std::fabs(back.pixels[i].a - image.pixels[i].a));
        }
        EXPECT_LT(worstColour, 0.1f);
        if (format == D3DFMT_DXT1)
            EXPECT_FLOAT_EQ(worstAlpha, 1.0f); // the encoder writes opaque DXT1: alpha 0 reads back as 1
        else
            EXPECT_LT(worstAlpha, 0.05f);
    }
}

TEST(PixelConvertDxt, SurfacesSmallerThanABlockRoundTrip)
{
    // One block holds 16 texels but the image has 2: encoding must cope with the 14 absent ones,
    // and decoding must write no more than the 2 that exist.
    const FloatImage image = Solid(2, 1, {1.0f, 0.0f, 0.0f, 1.0f});
    const FloatImage back = Decode(D3DFMT_DXT5, Encode(D3DFMT_DXT5, image), 2, 1);
    EXPECT_NEAR(back.At(1, 0).r, 1.0f, 0.01f);
    EXPECT_NEAR(back.At(1, 0).g, 0.0f, 0.01f);
}

} // namespace
