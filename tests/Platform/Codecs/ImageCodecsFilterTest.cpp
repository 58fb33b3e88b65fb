/*
 * Checks the resampler on small float pictures whose results can be worked out by hand. A ramp
 * holds each pixel's own column in red and row in green, so a resized value tells which source
 * pixels went into it. A flat picture shows instead whether a filter's weights add up to one. Mip
 * levels and cropping are checked mainly by size, and the tests share no state.
 */
#include "Platform/Codecs/ImageFilter.h"

#include <gtest/gtest.h>

namespace {

using namespace Platform;

FloatImage Ramp(UINT w, UINT h)
{
    FloatImage image(w, h);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            image.At(x, y) = {static_cast<float>(x), static_cast<float>(y), 0.5f, 1.0f};
    return image;
}

TEST(ImageFilter, FlagsSelectTheFilter)
{
    EXPECT_EQ(FilterKindFromFlags(1), ImageFilterKind::None);
    EXPECT_EQ(FilterKindFromFlags(2), ImageFilterKind::Point);
    EXPECT_EQ(FilterKindFromFlags(3), ImageFilterKind::Linear);
    EXPECT_EQ(FilterKindFromFlags(4 | 0x80000), ImageFilterKind::Triangle); // with dither
    EXPECT_EQ(FilterKindFromFlags(5), ImageFilterKind::Box);
    // All bits set has to be recognised as a whole value, as its low bits are none of the kinds 1
    // to 5.
    EXPECT_EQ(FilterKindFromFlags(0xFFFFFFFF), ImageFilterKind::Triangle); // D3DX_DEFAULT
}

TEST(ImageFilter, EveryFilterKeepsAFlatPictureFlatAtAnySize)
{
    FloatImage flat(7, 5);
    for (auto& p : flat.pixels)
        p = {0.2f, 0.4f, 0.6f, 0.8f};
    // None is left out: it does not stretch, so enlarging would leave uncovered pixels that are
    // not flat.
    for (auto kind :
         {ImageFilterKind::Point, ImageFilterKind::Linear, ImageFilterKind::Triangle, ImageFilterKind::Box}) {
        for (auto [w, h] : {std::pair{3u, 2u}, std::pair{16u, 9u}, std::pair{1u, 1u}}) {
            const FloatImage out = ResampleImage(flat, w, h, kind);
            ASSERT_EQ(out.width, w);
            ASSERT_EQ(out.height, h);
            for (const ColorF& p : out.pixels) {
                EXPECT_NEAR(p.r, 0.2f, 1e-5);
                EXPECT_NEAR(p.a, 0.8f, 1e-5);
            }
        }
    }
}

TEST(ImageFilter, HalvingAveragesPairsWithBoxAndPicksWithPoint)
{
    const FloatImage ramp = Ramp(4, 4);
    const FloatImage box = ResampleImage(ramp, 2, 2, ImageFilterKind::Box);
    EXPECT_FLOAT_EQ(box.At(0, 0).r, 0.5f); // mean of columns 0 and 1
    EXPECT_FLOAT_EQ(box.At(1, 1).g, 2.5f);
    const FloatImage point = ResampleImage(ramp, 2, 2, ImageFilterKind::Point);
    // The centre of target column 1 lies at (1 + 0.5) * 2 = 3 in the source, which picks column 3.
    EXPECT_FLOAT_EQ(point.At(1, 0).r, 3.0f);
    const FloatImage triangle = ResampleImage(ramp, 2, 2, ImageFilterKind::Triangle);
    EXPECT_NEAR(triangle.At(0, 0).r, 0.5f, 0.35f); // centred on the same spot, wider support
    EXPECT_GT(triangle.At(1, 0).r, triangle.At(0, 0).r);
}

TEST(ImageFilter, EnlargingWithoutAFilterCopiesToTheTopLeft)
{
    const FloatImage ramp = Ramp(2, 2);
    const FloatImage out = ResampleImage(ramp, 4, 3, ImageFilterKind::None);
    EXPECT_FLOAT_EQ(out.At(1, 1).r, 1.0f);
    EXPECT_FLOAT_EQ(out.At(3, 2).a, 0.0f); // outside the source: transparent black
}

TEST(ImageFilter, MipLevelsHalveDownToOnePixel)
{
    FloatImage level = Ramp(5, 3);
    // Sizes halve rounding down but stop at 1: 5x3 gives 2x1, then 1x1, and a further step stays
    // at 1x1 instead of reaching 0.
    const UINT expected[][2] = {{2, 1}, {1, 1}, {1, 1}};
    for (const auto& size : expected) {
        level = NextMipLevel(level, ImageFilterKind::None);
        EXPECT_EQ(level.width, size[0]);
        EXPECT_EQ(level.height, size[1]);
    }
}

TEST(ImageFilter, CropKeepsTheRectangle)
{
    // Right and bottom are exclusive: 5 - 2 = 3 columns and 3 - 1 = 2 rows. Crop pixel (2, 1) is
    // source pixel (4, 2), hence green 2.
    const FloatImage crop = CropImage(Ramp(6, 6), 2, 1, 5, 3);
    ASSERT_EQ(crop.width, 3u);
    ASSERT_EQ(crop.height, 2u);
    EXPECT_FLOAT_EQ(crop.At(0, 0).r, 2.0f);
    EXPECT_FLOAT_EQ(crop.At(2, 1).g, 2.0f);
}

} // namespace
