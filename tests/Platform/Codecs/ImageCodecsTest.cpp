/*
 * Tests the image file decoder on DDS, PNG, JPEG, TGA and BMP: good files must give back the
 * expected pixels, and damaged ones must be refused. Nearly all calls go through Decode, which
 * copies the file into a heap block of its exact length, so a read past a cut leaves the
 * allocation. DDS surfaces keep their stored format, while the other kinds are checked as
 * four-byte BGRA whatever the depth in the file. Damage is made by cutting a good file short or by
 * patching header fields at fixed byte offsets, so the tests rely on the layouts of the file
 * formats. TGA inputs are assembled by hand; the others come from the encoders.
 */
#include "Platform/Codecs/ImageCodecs.h"

#include "Platform/Codecs/ImageCodecsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace Platform;
using ImageTestUtil::ExactBuffer;

// `keep` cuts the file to that many bytes; a value beyond the end means the whole file. Callers
// reuse `out` between calls and look at it only where they expect success.
bool Decode(const std::vector<BYTE>& file, DecodedImage& out, size_t keep = SIZE_MAX)
{
    const ExactBuffer buffer(file, keep);
    return DecodeImageFile(buffer.data(), buffer.size(), out);
}

// Writes the low byte first, as DDS and BMP headers store numbers: 0x400 becomes 00 04 00 00. The
// four bytes from `at` must already exist in the file.
void PutDword(std::vector<BYTE>& file, size_t at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// --- DDS ------------------------------------------------------------------------

TEST(ImageCodecsDds, ReadsTwoDimensionalMipChainsInEveryStoredFormat)
{
    for (D3DFORMAT format :
         {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
          D3DFMT_A4R4G4B4, D3DFMT_L8, D3DFMT_A8, D3DFMT_R8G8B8, D3DFMT_A16B16G16R16F}) {
        SCOPED_TRACE(format);
        // An edge of 16 halves to 1 in five levels: 16, 8, 4, 2, 1. In the DXT formats the last
        // two still take one whole block each.
        const std::vector<BYTE> file = EncodeDds(ImageTestUtil::SolidDds(format, 16, 5, false));
        DecodedImage image;
        ASSERT_TRUE(Decode(file, image));
        EXPECT_EQ(image.kind, ImageFileKind::Dds);
        EXPECT_EQ(image.format, format);
        EXPECT_EQ(image.fileFormat, format);
        EXPECT_EQ(image.width, 16u);
        EXPECT_EQ(image.mipLevels, 5u);
        EXPECT_FALSE(image.isCube);
        ASSERT_EQ(image.surfaces.size(), 5u);
        EXPECT_EQ(image.Surface(0, 4).width, 1u);
        EXPECT_EQ(image.Surface(0, 4).bytes.size(), FormatSurfaceBytes(format, 1, 1));
    }
}

TEST(ImageCodecsDds, ReadsAllSixFacesOfADxt5CubeWithTheirMips)
{
    DecodedImage source = ImageTestUtil::SolidDds(D3DFMT_DXT5, 8, 4, true);
    // Mark each face's top block so the order of the faces can be checked.
    for (UINT face = 0; face < 6; ++face)
        source.surfaces[face * 4].bytes[0] = static_cast<BYTE>(0xA0 + face);
    DecodedImage image;
    ASSERT_TRUE(Decode(EncodeDds(source), image));
    EXPECT_TRUE(image.isCube);
    EXPECT_EQ(image.FaceCount(), 6u);
    ASSERT_EQ(image.surfaces.size(), 24u);
    for (UINT face = 0; face < 6; ++face) {
        EXPECT_EQ(image.Surface(face, 0).bytes[0], 0xA0 + face);
        EXPECT_EQ(image.Surface(face, 3).width, 1u);
    }
}

TEST(ImageCodecsDds, RejectsTruncatedAndLyingHeaders)
{
    const std::vector<BYTE> good = EncodeDds(ImageTestUtil::SolidDds(D3DFMT_A8R8G8B8, 16, 5, false));
    DecodedImage image;
    // The unharmed file has to decode first, or the refusals below would prove nothing.
    ASSERT_TRUE(Decode(good, image));

    // Cut anywhere: inside the header, at its end, one byte short of the last surface.
    for (size_t keep : {size_t{0}, size_t{4}, size_t{127}, size_t{128}, good.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(Decode(good, image, keep));
    }

    // Offsets count from the start of the file, including its four-byte signature. Six levels is
    // one too many for an edge of 16, and 0x200 | 0x400 marks a cube but lists one face of the
    // six.
    struct Lie {
        const char* what;
        size_t offset;
        DWORD value;
    } lies[] = {
        {"huge width", 16, 0x7FFFFFFF},
        {"width larger than the data", 16, 1024},
        {"zero height", 12, 0},
        {"more mip levels than the size allows", 28, 6},
        {"mip count that overflows the data", 28, 0xFFFFFFFF},
        {"header size", 4, 100},
        {"unknown four-character code", 80, 0x4},
        {"cube with only one face", 112, 0x200 | 0x400},
        {"volume texture", 112, 0x200000},
        {"bit count that matches no format", 88, 17},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.what);
        // A fresh copy for each lie, so that a refusal has one cause.
        std::vector<BYTE> file = good;
        PutDword(file, lie.offset, lie.value);
        if (lie.offset == 80) // four-character code path: flags plus an unknown code
            PutDword(file, 84, MAKEFOURCC('A', 'B', 'C', 'D'));
        EXPECT_FALSE(Decode(file, image));
    }
}

TEST(ImageCodecsDds, RejectsACubeFileMissingItsLastFace)
{
    const std::vector<BYTE> cube = EncodeDds(ImageTestUtil::SolidDds(D3DFMT_DXT5, 8, 4, true));
    DecodedImage image;
    // Sixteen bytes are one DXT5 block, here the 1x1 level of the sixth face: even the smallest
    // absent surface makes the file invalid.
    EXPECT_FALSE(Decode(cube, image, cube.size() - 16));
}

// --- PNG ------------------------------------------------------------------------

TEST(ImageCodecsPng, ReadsBackWhatWasWrittenAsBgra)
{
    // PNG is lossless, so the bytes must match exactly. Alpha 200 shows that transparency is
    // stored and that the colours are not scaled by it.
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(13, 7, 200);
    const std::vector<BYTE> file = EncodePng(pixels.data(), 13 * 4, 13, 7);
    ASSERT_FALSE(file.empty());
    DecodedImage image;
    ASSERT_TRUE(Decode(file, image));
    EXPECT_EQ(image.kind, ImageFileKind::Png);
    EXPECT_EQ(image.fileFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
    ASSERT_EQ(image.width, 13u);
    ASSERT_EQ(image.height, 7u);
    EXPECT_EQ(image.surfaces[0].bytes, pixels);
}

TEST(ImageCodecsPng, RejectsTruncatedAndCorruptFiles)
{
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(32, 32);
    const std::vector<BYTE> good = EncodePng(pixels.data(), 32 * 4, 32, 32);
    // Keeps the fixed cuts below inside the file: a cut past the end would leave it whole, and it
    // would then decode.
    ASSERT_GT(good.size(), 40u);
    DecodedImage image;
    // The cuts fall after the signature (8), inside the header chunk (20), right after that chunk
    // (33), in the middle, and one byte before the 12-byte end chunk.
    for (size_t keep : {size_t{8}, size_t{20}, size_t{33}, good.size() / 2, good.size() - 13}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(Decode(good, image, keep));
    }
    // A header that claims a larger picture than the data holds (its checksum no longer fits either).
    std::vector<BYTE> lying = good;
    lying[16] = 0x10; // width 0x10000020
    EXPECT_FALSE(Decode(lying, image));
}

// --- JPEG -----------------------------------------------------------------------

TEST(ImageCodecsJpeg, WrittenFileReadsBackWithTheSameSizeAndCloseColours)
{
    // A single colour keeps the loss of JPEG compression small, so a tolerance of 4 per channel is
    // enough below.
    const std::vector<BYTE> pixels = ImageTestUtil::SolidBgra(40, 24, 30, 120, 220, 255);
    const std::vector<BYTE> file = EncodeJpeg(pixels.data(), 40 * 4, 40, 24);
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    DecodedImage image;
    ASSERT_TRUE(Decode(file, image));
    EXPECT_EQ(image.kind, ImageFileKind::Jpg);
    EXPECT_EQ(image.fileFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(image.width, 40u);
    EXPECT_EQ(image.height, 24u);
    // The pixel at x 20, y 12, in the middle of the picture: byte (12 x 40 + 20) x 4 = 2000. JPEG
    // stores no alpha, so the decoder has to supply 255.
    const BYTE* p = &image.surfaces[0].bytes[(12 * 40 + 20) * 4];
    EXPECT_NEAR(p[0], 30, 4);
    EXPECT_NEAR(p[1], 120, 4);
    EXPECT_NEAR(p[2], 220, 4);
    EXPECT_EQ(p[3], 255);
}

TEST(ImageCodecsJpeg, FilesThatEndEarlyDecodeUnlessTheyClaimFarMoreThanTheyHold)
{
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(64, 64);
    const std::vector<BYTE> file = EncodeJpeg(pixels.data(), 64 * 4, 64, 64);
    DecodedImage image;
    ASSERT_TRUE(Decode(file, image));
    EXPECT_FALSE(Decode(file, image, 20)); // inside the header
    size_t scan = 0;                       // the start-of-scan marker: picture data follows
    while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA))
        ++scan;
    // Half of what follows the marker remains, so the headers are complete and part of the picture
    // is there. The image must still report its full height.
    const size_t cut = scan + (file.size() - scan) / 2;
    EXPECT_TRUE(Decode(file, image, cut)); // inside the picture data
    EXPECT_EQ(image.height, 64u);
    // A start marker and one segment whose length of 2 counts just the length field itself: no
    // picture is ever described.
    EXPECT_FALSE(Decode({0xFF, 0xD8, 0xFF, 0xE0, 0, 2}, image));

    // The same data said to be a 16000 x 16000 picture: refused, not filled in.
    std::vector<BYTE> lying(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    // After the two marker bytes come two of length and one of precision, which puts the height at
    // 5 and the width at 7. The bound i + 8 keeps the last patched byte inside the vector. 16000
    // is 0x3E80, written as 3E 80.
    for (size_t i = 0; i + 8 < lying.size(); ++i)
        if (lying[i] == 0xFF && lying[i + 1] == 0xC0) { // start of frame: height, width big-endian
            lying[i + 5] = lying[i + 7] = 16000 >> 8;
            lying[i + 6] = lying[i + 8] = 16000 & 0xFF;
            break;
        }
    EXPECT_FALSE(Decode(lying, image));
}

// --- TGA ------------------------------------------------------------------------

std::vector<BYTE> TgaHeader(BYTE type, UINT w, UINT h, BYTE bits, BYTE descriptor)
{
    // Eighteen bytes with no identifier, no colour map and the origin at zero. Width and height
    // are split low byte first, so 2 becomes 2, 0.
    return {0,    0,         type, 0, 0, 0, 0, 0, 0, 0, 0, 0, BYTE(w), BYTE(w >> 8), BYTE(h), BYTE(h >> 8),
            bits, descriptor};
}

TEST(ImageCodecsTga, ReadsTrueColourGreyAndRunLengthFilesInEitherOrigin)
{
    struct Case {
        const char* what;
        std::vector<BYTE> file;
        D3DFORMAT fileFormat;
        BYTE topLeft[4], bottomRight[4];
    };
    // In the descriptor, 0x20 means that the top row comes first, and the low four bits give 8
    // bits of alpha.
    auto topDown32 = TgaHeader(2, 2, 2, 32, 0x28);
    for (BYTE v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        topDown32.push_back(v);
    // Descriptor 0 stores the bottom row first: values 1 to 6 are the lower row, so the top left
    // pixel is 7, 8, 9 and the bottom right one 4, 5, 6.
    auto bottomUp24 = TgaHeader(2, 2, 2, 24, 0x00);
    for (BYTE v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        bottomUp24.push_back(v);
    auto grey = TgaHeader(3, 2, 2, 8, 0x20);
    for (BYTE v : {10, 20, 30, 40})
        grey.push_back(v);
    // 0x82 has the run bit set and a count of 2 + 1. With rows of two pixels the run crosses from
    // the first row into the second, which the decoder must allow.
    auto rle = TgaHeader(10, 2, 2, 32, 0x28);
    for (BYTE v : {0x82, 1, 2, 3, 4, 0x00, 9, 9, 9, 9}) // a run of three, then one raw pixel
        rle.push_back(v);

    const Case cases[] = {
        {"32-bit top-down", topDown32, D3DFMT_A8R8G8B8, {1, 2, 3, 4}, {13, 14, 15, 16}},
        {"24-bit bottom-up", bottomUp24, D3DFMT_R8G8B8, {7, 8, 9, 255}, {4, 5, 6, 255}},
        {"8-bit grey", grey, D3DFMT_L8, {10, 10, 10, 255}, {40, 40, 40, 255}},
        {"run-length", rle, D3DFMT_A8R8G8B8, {1, 2, 3, 4}, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage image;
        ASSERT_TRUE(Decode(c.file, image));
        EXPECT_EQ(image.kind, ImageFileKind::Tga);
        EXPECT_EQ(image.fileFormat, c.fileFormat);
        ASSERT_EQ(image.width, 2u);
        const auto& bytes = image.surfaces[0].bytes;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4),
                  std::vector<BYTE>(c.topLeft, c.topLeft + 4));
        EXPECT_EQ(std::vector<BYTE>(bytes.end() - 4, bytes.end()),
                  std::vector<BYTE>(c.bottomRight, c.bottomRight + 4));
    }
}

TEST(ImageCodecsTga, RejectsTruncatedAndLyingFiles)
{
    auto good = TgaHeader(2, 4, 4, 32, 0x28);
    // 4 x 4 pixels of 4 bytes are exactly 64, so there is no spare byte and losing one must be
    // noticed.
    good.resize(good.size() + 64, 0x55);
    DecodedImage image;
    ASSERT_TRUE(Decode(good, image));

    // 17 is one byte short of the header; 18 is a full header without pixels.
    for (size_t keep : {size_t{3}, size_t{17}, size_t{18}, good.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(Decode(good, image, keep));
    }
    auto bigger = good;
    bigger[12] = 0xFF; // width 255: more pixels than the file holds
    EXPECT_FALSE(Decode(bigger, image));
    auto identifier = good;
    identifier[0] = 200; // an identifier longer than the file
    EXPECT_FALSE(Decode(identifier, image));

    auto runPastEnd = TgaHeader(10, 2, 1, 32, 0x28);
    for (BYTE v : {0xFF, 1, 2, 3, 4}) // a run of 128 into an image of 2 pixels
        runPastEnd.push_back(v);
    EXPECT_FALSE(Decode(runPastEnd, image));

    // A colour-mapped 2 x 1 picture: two map entries of 24 bits, then one index byte per pixel.
    std::vector<BYTE> mapped = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20};
    for (BYTE v : {1, 2, 3, 4, 5, 6}) // two map entries
        mapped.push_back(v);
    mapped.push_back(1);
    mapped.push_back(7); // index 7: outside the map
    EXPECT_FALSE(Decode(mapped, image));
    // Index 0 makes the same file valid, so the refusal above came from the index alone. The
    // pixels 1, 0 pick the second entry, then the first, with alpha filled in as 255.
    mapped.back() = 0;
    ASSERT_TRUE(Decode(mapped, image));
    EXPECT_EQ(image.surfaces[0].bytes, (std::vector<BYTE>{4, 5, 6, 255, 1, 2, 3, 255}));
}

// --- BMP ------------------------------------------------------------------------

TEST(ImageCodecsBmp, WrittenFilesReadBackInTwentyFourAndThirtyTwoBits)
{
    // In 24 bits a row of 5 pixels takes 15 bytes and is padded to 16; in 32 bits it takes 20 and
    // needs no padding.
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(5, 3, 128); // odd width: padded rows
    for (bool keepAlpha : {false, true}) {
        SCOPED_TRACE(keepAlpha);
        const std::vector<BYTE> file = EncodeBmp(pixels.data(), 5 * 4, 5, 3, keepAlpha);
        DecodedImage image;
        ASSERT_TRUE(Decode(file, image));
        EXPECT_EQ(image.kind, ImageFileKind::Bmp);
        EXPECT_EQ(image.fileFormat, keepAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8);
        ASSERT_EQ(image.width, 5u);
        ASSERT_EQ(image.height, 3u);
        std::vector<BYTE> expected = pixels;
        // Without stored alpha the source's 128 is lost and every pixel must read back opaque.
        if (!keepAlpha)
            for (size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        EXPECT_EQ(image.surfaces[0].bytes, expected);
    }
}

TEST(ImageCodecsBmp, RejectsTruncatedFilesAndUnsupportedCompression)
{
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(8, 8);
    const std::vector<BYTE> good = EncodeBmp(pixels.data(), 8 * 4, 8, 8, false);
    DecodedImage image;
    // 54 is the end of the two headers (14 + 40), where no pixel data is left.
    for (size_t keep : {size_t{2}, size_t{20}, size_t{54}, good.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(Decode(good, image, keep));
    }
    std::vector<BYTE> rle = good;
    PutDword(rle, 30, 1); // BI_RLE8
    EXPECT_FALSE(Decode(rle, image));
    std::vector<BYTE> offset = good;
    // Adding the 192 bytes of pixels to this offset exceeds a signed 32-bit number, so the range
    // check must not wrap.
    PutDword(offset, 10, 0x7FFFFFF0); // pixels said to start past the end
    EXPECT_FALSE(Decode(offset, image));
}

TEST(ImageCodecs, UnknownContentIsRejectedWithAReason)
{
    DecodedImage image;
    std::string error;
    // The array size includes the terminating zero, so the decoder gets 26 bytes that match no
    // signature.
    const BYTE text[] = "plain text, not a picture";
    EXPECT_FALSE(DecodeImageFile(text, sizeof text, image, &error));
    EXPECT_FALSE(error.empty());
    // A null pointer with length zero is an empty file and must be refused without being read.
    EXPECT_FALSE(DecodeImageFile(nullptr, 0, image, &error));
}

} // namespace
