/*
 * Tests the steps of image loading that need no device. PlanTexture turns a decoded image, a
 * request and the device limits into a size, a level count and a format; MakeFaceLevels then
 * produces the bytes of every level of one face from that plan. SkipTopLevels works earlier, on
 * the decoded image itself. The images are built in memory, so the expected sizes and bytes can be
 * worked out by hand.
 */
#include "Platform/D3DX9/D3DX9ImageLoad.h"

#include "Platform/Codecs/ImageCodecsTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace Platform;

// The pixels are A8R8G8B8 whatever fileFormat says. That field only records what the file is said
// to hold, which lets the format choice be tested without pixels in that format.
DecodedImage Picture(UINT w, UINT h, D3DFORMAT fileFormat = D3DFMT_X8R8G8B8)
{
    DecodedImage image;
    image.kind = ImageFileKind::Png;
    image.fileFormat = fileFormat;
    image.format = D3DFMT_A8R8G8B8;
    image.width = w;
    image.height = h;
    image.surfaces.push_back({w, h, ImageTestUtil::GradientBgra(w, h)});
    return image;
}

// Leaves the other limits at their defaults. The cases below show that sizes then need not be
// powers of two or square, and that no format is replaced.
TextureLimits Limits(UINT max = 2048)
{
    TextureLimits limits;
    limits.maxWidth = limits.maxHeight = max;
    return limits;
}

// The expectation is not fatal, so after a failed plan the caller's own checks still run on
// whatever the plan holds.
TexturePlan Plan(const DecodedImage& image, const TextureRequest& request, const TextureLimits& limits)
{
    TexturePlan plan;
    EXPECT_EQ(PlanTexture(image, request, limits, plan), PlanResult::Ok);
    return plan;
}

TEST(D3DXImagePlan, SizesFollowTheD3DXConstantsAndTheDeviceRules)
{
    // All cases start from a 100x60 file. Default sizes round up to 128x64, and a width or height
    // of 0 counts as default; a full chain from 128 has 8 levels, from 100 it has 7 (100, 50, 25,
    // 12, 6, 3, 1). Under the conditional rule 100x60 survives with a single level, but a chain
    // forces it up to 128x64.
    struct Case {
        const char* what;
        UINT requestW, requestH, levels;
        bool pow2, pow2ExceptSingle, square;
        UINT width, height, planLevels;
    } cases[] = {
        {"default rounds the file size up", kD3DXDefault, 0, kD3DXDefault, false, false, false, 128, 64, 8},
        {"non-pow2 default keeps the file size", kD3DXDefaultNonPow2, kD3DXDefaultNonPow2, 1, false, false,
         false, 100, 60, 1},
        {"from file keeps the file size", kD3DXFromFile, kD3DXFromFile, 0, false, false, false, 100, 60, 7},
        {"explicit size", 512, 256, 1, false, false, false, 512, 256, 1},
        {"powers of two required", 100, 60, 1, true, false, false, 128, 64, 1},
        {"conditional: one level may keep its size", 100, 60, 1, true, true, false, 100, 60, 1},
        {"conditional: a mip chain may not", 100, 60, 0, true, true, false, 128, 64, 8},
        {"square only", 128, 64, 1, false, false, true, 128, 128, 1},
        {"levels clamp to the chain", 16, 16, 12, false, false, false, 16, 16, 5},
    };
    const DecodedImage image = Picture(100, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureLimits limits = Limits();
        limits.powerOfTwo = c.pow2;
        limits.nonPowerOfTwoSingle = c.pow2ExceptSingle;
        limits.squareOnly = c.square;
        TextureRequest request;
        request.width = c.requestW;
        request.height = c.requestH;
        request.mipLevels = c.levels;
        const TexturePlan plan = Plan(image, request, limits);
        EXPECT_EQ(plan.width, c.width);
        EXPECT_EQ(plan.height, c.height);
        EXPECT_EQ(plan.levels, c.planLevels);
    }
}

TEST(D3DXImagePlan, SizesAboveTheDeviceMaximumFail)
{
    TexturePlan plan;
    TextureRequest request;
    EXPECT_EQ(PlanTexture(Picture(4, 4), TextureRequest{4096, 4096}, Limits(2048), plan),
              PlanResult::TooLarge);
    EXPECT_EQ(PlanTexture(Picture(3000, 1), request, Limits(2048), plan),
              PlanResult::TooLarge); // rounds to 4096
    // The maximum itself is allowed. Larger sizes fail instead of being cut down to fit.
    EXPECT_EQ(PlanTexture(Picture(4, 4), TextureRequest{2048, 2048}, Limits(2048), plan), PlanResult::Ok);
}

TEST(D3DXImagePlan, FormatsComeFromTheFileOrTheNearestSupportedOne)
{
    const auto only = [](std::vector<D3DFORMAT> formats) {
        TextureLimits limits = Limits();
        // The list is captured by copy because the returned limits keep this function after the
        // parameter is gone.
        limits.formatSupported = [formats](D3DFORMAT f) {
            return std::find(formats.begin(), formats.end(), f) != formats.end();
        };
        return limits;
    };
    // D3DFMT_UNKNOWN and D3DFMT_FROM_FILE both take the file's format. If that is unsupported,
    // alpha decides the substitute: A8L8 goes to A4R4G4B4 although R5G6B5 is listed first, and
    // R8G8B8 goes to X8R8G8B8.
    struct Case {
        const char* what;
        D3DFORMAT fileFormat, requested;
        TextureLimits limits;
        D3DFORMAT expected;
    } cases[] = {
        {"file format", D3DFMT_R8G8B8, D3DFMT_UNKNOWN, Limits(), D3DFMT_R8G8B8},
        {"D3DFMT_FROM_FILE", D3DFMT_L8, static_cast<D3DFORMAT>(0xFFFFFFFDu), Limits(), D3DFMT_L8},
        {"requested format", D3DFMT_X8R8G8B8, D3DFMT_DXT5, Limits(), D3DFMT_DXT5},
        {"opaque substitute", D3DFMT_R8G8B8, D3DFMT_UNKNOWN, only({D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}),
         D3DFMT_X8R8G8B8},
        {"alpha substitute", D3DFMT_A8L8, D3DFMT_UNKNOWN, only({D3DFMT_R5G6B5, D3DFMT_A4R4G4B4}),
         D3DFMT_A4R4G4B4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureRequest request;
        request.format = c.requested;
        EXPECT_EQ(Plan(Picture(8, 8, c.fileFormat), request, c.limits).format, c.expected);
    }
    TexturePlan plan;
    EXPECT_EQ(PlanTexture(Picture(8, 8), TextureRequest{}, only({}), plan), PlanResult::NoFormat);
}

TEST(D3DXImageLevels, StoredLevelsInTheWantedFormatAreTakenAsTheyAre)
{
    // Five levels are the whole chain of a 16x16 picture: 16, 8, 4, 2, 1. The bytes must match
    // exactly, as decoding and encoding DXT5 again could change them.
    const DecodedImage dds = ImageTestUtil::SolidDds(D3DFMT_DXT5, 16, 5, false);
    TextureRequest request;
    request.mipLevels = kD3DXFromFile;
    const TexturePlan plan = Plan(dds, request, Limits());
    ASSERT_EQ(plan.levels, 5u);
    const auto levels = MakeFaceLevels(dds, 0, plan, request);
    ASSERT_EQ(levels.size(), 5u);
    for (UINT level = 0; level < 5; ++level)
        EXPECT_EQ(levels[level], dds.Surface(0, level).bytes);
}

TEST(D3DXImageLevels, ConvertsScalesAndBuildsTheMissingMips)
{
    // A one-level DXT5 file made into a full A8R8G8B8 chain half its size.
    const DecodedImage dds = ImageTestUtil::SolidDds(D3DFMT_DXT5, 16, 1, false, {1.0f, 0.0f, 0.0f, 1.0f});
    TextureRequest request;
    request.width = request.height = 8;
    request.format = D3DFMT_A8R8G8B8;
    // Zero asks for the full chain of the requested size, not of the file's: 8, 4, 2, 1.
    request.mipLevels = 0;
    const TexturePlan plan = Plan(dds, request, Limits());
    const auto levels = MakeFaceLevels(dds, 0, plan, request);
    ASSERT_EQ(levels.size(), 4u);
    for (UINT level = 0; level < 4; ++level) {
        const UINT edge = 8 >> level;
        ASSERT_EQ(levels[level].size(), edge * edge * 4u);
        // Bytes lie in the order B, G, R, A, so index 2 is red and index 3 alpha.
        EXPECT_EQ(levels[level][2], 255); // red
        EXPECT_EQ(levels[level][1], 0);
        EXPECT_EQ(levels[level][3], 255);
    }
}

TEST(D3DXImageLevels, GeneratedMipsAverageTheLevelAbove)
{
    // Black and white columns: every box-filtered level below is mid grey.
    DecodedImage image = Picture(4, 4);
    for (size_t i = 0; i < 16; ++i) {
        // Rows are four pixels wide, so an odd index is an odd column. Only three bytes are
        // filled, which leaves alpha as it was.
        const BYTE v = (i % 2) ? 255 : 0;
        std::fill_n(&image.surfaces[0].bytes[i * 4], 3, v);
    }
    TextureRequest request;
    request.format = D3DFMT_A8R8G8B8;
    // This filter governs level 0 only. The lower levels have a filter of their own, left at its
    // default, and it must still average: two black and two white pixels give 127.5.
    request.filter = kD3DXFilterNone;
    const TexturePlan plan = Plan(image, request, Limits());
    const auto levels = MakeFaceLevels(image, 0, plan, request);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0][4], 255);      // level 0 untouched: second pixel white
    EXPECT_NEAR(levels[1][0], 128, 1); // 2x2: grey
    EXPECT_NEAR(levels[2][0], 128, 1); // 1x1: grey
}

TEST(D3DXImageLevels, ColourKeyMakesMatchingPixelsTransparentBlack)
{
    DecodedImage image = Picture(2, 1);
    image.surfaces[0].bytes = {0, 255, 0, 255, 10, 20, 30, 255}; // green, then another colour
    TextureRequest request;
    request.format = D3DFMT_A8R8G8B8;
    request.mipLevels = 1;
    // The key is written as A, R, G, B, so opaque green is 0xFF00FF00 here but 0, 255, 0, 255 in
    // the pixel bytes. A match clears alpha too.
    request.colorKey = 0xFF00FF00;
    const auto levels = MakeFaceLevels(image, 0, Plan(image, request, Limits()), request);
    EXPECT_EQ(levels[0], (std::vector<BYTE>{0, 0, 0, 0, 10, 20, 30, 255}));
}

TEST(D3DXImageLevels, SkipsTopLevelsOfADdsFileWhenAsked)
{
    DecodedImage dds = ImageTestUtil::SolidDds(D3DFMT_DXT1, 64, 7, false);
    // The skip count shares one value with the filter flags. Skipping 2 of 7 levels turns 64 into
    // 16 and leaves 5.
    SkipTopLevels(dds, (2u << kD3DXSkipDdsMipLevelsShift) | kD3DXFilterBox);
    EXPECT_EQ(dds.width, 16u);
    EXPECT_EQ(dds.mipLevels, 5u);
    EXPECT_EQ(dds.surfaces.size(), 5u);
    // D3DX_DEFAULT has all bits set, so it must be recognised before the skip bits are read, or it
    // would look like a large count.
    SkipTopLevels(dds, kD3DXDefault); // D3DX_DEFAULT skips nothing
    EXPECT_EQ(dds.width, 16u);
}

} // namespace
