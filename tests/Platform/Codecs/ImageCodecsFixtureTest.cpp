// The image readers against small files written by other tools (tests/data/images):
// what each reader must take as those writers store it.
#include "Platform/Codecs/ImageCodecs.h"

#include "Platform/Codecs/ImageCodecsTestUtil.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

using namespace Platform;

// A file that cannot be opened fails the test by name but still returns, with an empty vector, so
// the caller goes on to decode zero bytes.
std::vector<BYTE> ReadFixture(const std::string& name)
{
    std::ifstream file(TestSupport::DataFolder() / "images" / name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool DecodeFixture(const std::string& name, DecodedImage& image, std::string& error)
{
    const ImageTestUtil::ExactBuffer buffer(ReadFixture(name));
    return DecodeImageFile(buffer.data(), buffer.size(), image, &error);
}

// B, G, R, A of pixel (x, y) of the top level.
struct Bgra {
    // The members stand in the byte order of the decoded surface, which lets PixelAt fill them
    // straight from memory. As ints they print as numbers and not as characters.
    int b, g, r, a;
    bool operator==(const Bgra&) const = default;
};
// Has to stay in the namespace of Bgra: gtest finds it by argument-dependent lookup and would
// otherwise print a failed comparison as raw bytes.
std::ostream& operator<<(std::ostream& out, const Bgra& c)
{
    return out << "(b " << c.b << ", g " << c.g << ", r " << c.r << ", a " << c.a << ")";
}
// Assumes four bytes per pixel and rows without padding: in a picture 9 wide, pixel (2, 1) starts
// at byte (9 + 2) * 4 = 44. Nothing checks the format or the range, so two-byte surfaces such as
// A8L8 have to be compared by their bytes.
Bgra PixelAt(const DecodedImage& image, UINT x, UINT y)
{
    const BYTE* p = &image.surfaces[0].bytes[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
Bgra Grey(int v)
{
    return {v, v, v, 255};
}

// The sample make_fixtures.py stores at (x, y) of the 16-bit grey files, scaled to 8 bits.
int Grey16Scaled(UINT x, UINT y)
{
    // The sum wraps at 16 bits: (8, 4) gives 75632, stored as 10096.
    const unsigned sample = (6836 + x * 4099 + y * 9001) % 65536;
    // Adding half the divisor rounds to the nearest level: 6836 * 255 + 32767 = 1775947, and
    // divided by 65535 that is 27. The largest sample stays well inside 32 bits.
    return static_cast<int>((sample * 255 + 32767) / 65535);
}

struct PixelCheck {
    UINT x, y;
    Bgra expected;
};

// The fileFormat is what the file itself holds, not the layout of the decoded bytes: the grey
// files report L8, yet their pixels are read as four bytes each.
struct FixtureCase {
    const char* file;
    UINT width, height;
    D3DFORMAT fileFormat;
    std::vector<PixelCheck> pixels;
};

const Bgra kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kBlack{0, 0, 0, 255};

// Rows count from the top, while run-length bitmaps store the bottom row first. In rle8.bmp, three
// rows high, the checks at y = 2 therefore cover the first runs in the file.
const FixtureCase kCases[] = {
    // 16-bit samples are scaled, not converted to sRGB: 6836 reads 27.
    {"grey16.png", 9, 5, D3DFMT_L8, {{0, 0, Grey(27)}}},
    {"grey16-interlaced.png", 9, 5, D3DFMT_L8, {{0, 0, Grey(27)}}},
    // gAMA 1.0 changes nothing: values as stored.
    {"gamma-one.png",
     4,
     2,
     D3DFMT_X8R8G8B8,
     {{0, 0, {32, 128, 64, 255}}, {3, 0, {250, 150, 100, 255}}, {0, 1, {250, 150, 100, 255}}}},
    {"rle8.bmp",
     6,
     3,
     D3DFMT_X8R8G8B8,
     {{0, 2, kRed},
      {3, 2, kRed},
      {4, 2, kGreen},
      {5, 2, kBlue},
      {0, 1, kBlue},
      {1, 1, kBlue},
      {2, 1, kBlack},
      {0, 0, kBlack},
      {5, 0, kGreen}}},
    {"rle4.bmp",
     5,
     2,
     D3DFMT_X8R8G8B8,
     {{0, 1, kRed},
      {1, 1, kGreen},
      {4, 1, kRed},
      {0, 0, kBlue},
      {1, 0, kRed},
      {2, 0, kGreen},
      {3, 0, kBlack}}},
    {"two-bit.bmp",
     5,
     2,
     D3DFMT_X8R8G8B8,
     {{0, 1, kRed},
      {1, 1, kGreen},
      {2, 1, kBlue},
      {3, 1, kBlack},
      {4, 1, kRed},
      {1, 0, kBlack},
      {3, 0, kGreen},
      {4, 0, kRed}}},
    // The second OS/2 header cut to 16 bytes: 4-byte palette entries, no compression field.
    {"os2-short-header.bmp",
     3,
     2,
     D3DFMT_X8R8G8B8,
     {{0, 1, kBlue}, {1, 1, kGreen}, {2, 1, kRed}, {0, 0, kRed}, {1, 0, kBlack}, {2, 0, kBlue}}},
    {"cmyk.jpg",
     16,
     16,
     D3DFMT_X8R8G8B8,
     {{2, 2, {255, 255, 0, 255}}, {12, 2, kBlack}, {2, 12, {255, 255, 255, 255}}, {12, 12, kRed}}},
    // The data ends in the blue rows: the red and green rows before decode as written.
    {"truncated.jpg", 16, 64, D3DFMT_X8R8G8B8, {{3, 3, kRed}, {8, 20, kGreen}}},
};

TEST(ImageCodecsFixture, FilesOfOtherWritersReadAsStored)
{
    for (const FixtureCase& c : kCases) {
        SCOPED_TRACE(c.file);
        DecodedImage image;
        std::string error;
        // A file that does not decode ends the whole test, leaving later entries unchecked,
        // because its surfaces could not be indexed below.
        ASSERT_TRUE(DecodeFixture(c.file, image, error)) << error;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.fileFormat, c.fileFormat);
        for (const PixelCheck& check : c.pixels) {
            SCOPED_TRACE(testing::Message() << "pixel " << check.x << "," << check.y);
            const Bgra actual = PixelAt(image, check.x, check.y);
            // JPEG is lossy: a few levels either way.
            EXPECT_NEAR(actual.b, check.expected.b, 6);
            EXPECT_NEAR(actual.g, check.expected.g, 6);
            EXPECT_NEAR(actual.r, check.expected.r, 6);
            // Alpha gets no tolerance: JPEG stores none, so the reader has to fill in exactly 255.
            EXPECT_EQ(actual.a, check.expected.a);
        }
    }
}

TEST(ImageCodecsFixture, SixteenBitGreyKeepsEverySampleInterlacedOrNot)
{
    DecodedImage plain, interlaced;
    std::string error;
    ASSERT_TRUE(DecodeFixture("grey16.png", plain, error)) << error;
    ASSERT_TRUE(DecodeFixture("grey16-interlaced.png", interlaced, error)) << error;
    // Compares all 45 pixels exactly. Interlacing stores the picture in seven scattered passes,
    // and neighbouring samples differ by about 16 levels across and 35 down, so a pixel put in the
    // wrong place shows.
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(PixelAt(plain, x, y), Grey(Grey16Scaled(x, y)));
            EXPECT_EQ(PixelAt(interlaced, x, y), Grey(Grey16Scaled(x, y)));
        }
}

TEST(ImageCodecsFixture, LuminanceAlphaDdsWithRepeatedMasksReadsAsA8L8)
{
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeFixture("luminance-alpha.dds", image, error)) << error;
    EXPECT_EQ(image.format, D3DFMT_A8L8);
    // Each pixel is luminance, then alpha: the first is 10 with alpha 255, the second 20 with
    // alpha 128. Comparing the whole vector also fixes the size at eight bytes, with no row
    // padding.
    const std::vector<BYTE> stored = {10, 255, 20, 128, 30, 0, 40, 64};
    EXPECT_EQ(image.surfaces[0].bytes, stored);
}

TEST(ImageCodecsFixture, TruncatedFilesAreStillRefusedWhereNothingCanBeRead)
{
    const std::vector<BYTE> jpeg = ReadFixture("truncated.jpg");
    const std::vector<BYTE> rle = ReadFixture("rle8.bmp");
    DecodedImage image;
    std::string error;
    // The same file decodes in the table test despite its missing end. Its first 40 bytes are too
    // few for even one quantisation table, so here there is no picture to recover.
    const ImageTestUtil::ExactBuffer header(jpeg, 40);
    EXPECT_FALSE(DecodeImageFile(header.data(), header.size(), image, &error));
    EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
    const ImageTestUtil::ExactBuffer runs(rle, rle.size() - 6); // the runs stop mid-picture
    EXPECT_FALSE(DecodeImageFile(runs.data(), runs.size(), image, &error));
    // The whole text is compared, which also shows that the second call replaced the JPEG message
    // left in the shared string.
    EXPECT_EQ(error, "BMP: broken run-length data");
}

} // namespace
