// The golden harness itself: BMP files keep every pixel, and a mismatch keeps the
// actual and difference images for inspection.
#include "support/GoldenImage.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Gradient fills pixels row by row with a colour that depends on both x and y, so swapped
// channels, flipped rows or a skewed row would show up after the trip through WriteBmp and
// ReadBmp. The other test inverts one pixel of a stored golden, compares it at several tolerances,
// and reads back the images that the failing comparison wrote.
TestSupport::Image Gradient(UINT width, UINT height)
{
    TestSupport::Image image{width, height, {}};
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            image.pixels.push_back(0xFF000000u | (x * 40) << 16 | (y * 60) << 8 | ((x + y) * 20));
    return image;
}

TEST(GoldenImage, BmpKeepsEveryPixelOfAnOddWidth)
{
    TestSupport::TempDir folder;
    const TestSupport::Image written = Gradient(5, 3); // rows padded to 4 bytes
    ASSERT_TRUE(TestSupport::WriteBmp(folder / "image.bmp", written));
    TestSupport::Image read;
    ASSERT_TRUE(TestSupport::ReadBmp(folder / "image.bmp", read));
    EXPECT_EQ(read.width, 5u);
    EXPECT_EQ(read.height, 3u);
    EXPECT_EQ(read.pixels, written.pixels);
}

TEST(GoldenImage, MismatchKeepsActualAndDifferenceImages)
{
    if (std::getenv("GLIMM_UPDATE_GOLDENS") != nullptr)
        GTEST_SKIP() << "rewriting goldens would store the changed image";
    TestSupport::Image golden;
    ASSERT_TRUE(TestSupport::ReadBmp((TestSupport::DataFolder() / "render" / "Clear.bmp").string(), golden));
    TestSupport::Image changed = golden;
    // Flips the colour bits and keeps alpha, so exactly one pixel differs: a channel of 0x40 would
    // become 0xBF.
    changed.pixels[0] ^= 0x00FFFFFF;
    const auto folder = TestSupport::BuildFolder() / "golden-failures";
    // Files left by an earlier run would satisfy the reads below even if this run wrote nothing.
    // Removing a file that does not exist is not an error.
    std::filesystem::remove(folder / "Clear-actual.bmp");
    std::filesystem::remove(folder / "Clear-diff.bmp");

    EXPECT_TRUE(TestSupport::MatchesGolden(golden, "Clear"));
    EXPECT_FALSE(TestSupport::MatchesGolden(changed, "Clear"));
    EXPECT_TRUE(TestSupport::MatchesGolden(changed, "Clear", {255, 0})); // within a wide tolerance
    EXPECT_TRUE(TestSupport::MatchesGolden(changed, "Clear", {2, 1}));   // one outlier allowed
    TestSupport::Image actual, difference;
    ASSERT_TRUE(TestSupport::ReadBmp((folder / "Clear-actual.bmp").string(), actual));
    ASSERT_TRUE(TestSupport::ReadBmp((folder / "Clear-diff.bmp").string(), difference));
    EXPECT_EQ(actual.pixels, changed.pixels);
    EXPECT_EQ(difference.At(0, 0), 0xFFFFFFFFu); // every channel far off, times 8, capped
    // The untouched neighbour differs by zero, which is stored as opaque black.
    EXPECT_EQ(difference.At(1, 0), 0xFF000000u);
}

} // namespace
