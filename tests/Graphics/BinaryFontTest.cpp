/*
 * Checks how BinaryFont reads its binary images: a 32-byte header, 32 bytes per glyph, 8 bytes per
 * kerning pair and then the texture. The built-in fonts are compared with the raw bytes of their
 * resources, while small images made in memory cover metrics, code pages, damaged headers and
 * repeated loads. An image whose sizes do not fit is refused before the font changes, but a
 * texture that cannot be decoded fails after glyphs and kerning are in place. The last tests cover
 * colour packing and a font that was never loaded.
 */
#include "BinaryFontTestImage.h"
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/BinaryFont.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace FontImages;

class BinaryFontTest : public GraphicsTest::DeviceLayerTest {};

// Copies a raw resource of the test executable, or returns an empty vector when the name is not
// found, which the caller has to check before reading.
std::vector<uint8_t> ResourceBytes(const char* name)
{
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(module, name, RT_RCDATA);
    if (found == nullptr)
        return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    return {data, data + SizeofResource(module, found)};
}

// Reads a 32-bit header field in the machine's own byte order. It copies the bytes because the
// offset need not be aligned, and it does not check bounds: four bytes must follow the offset.
uint32_t Header32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::vector<int> DefinedCodes(const BinaryFont& font)
{
    std::vector<int> codes;
    for (int code = 0; code < 256; ++code)
        if (font.GetGlyph(code).defined)
            codes.push_back(code);
    return codes;
}

// The codes the built-in fonts define: 32 to 126 are 95 and 192 to 255 are 64, together the 159
// glyphs expected of each resource.
std::vector<int> ExpectedCodes()
{
    std::vector<int> codes;
    for (int code = 32; code <= 126; ++code)
        codes.push_back(code);
    for (int code = 192; code <= 255; ++code)
        codes.push_back(code);
    return codes;
}

// The same two ranges as ExpectedCodes, as a test on one code. The 16-bit parameter lets a kerning
// code above 255 fail instead of being cut down to a valid one.
bool IsFontCode(uint16_t code)
{
    return (code >= 32 && code <= 126) || (code >= 192 && code <= 255);
}

// The built-in fonts, checked against the bytes of their resources.
class BuiltInFontTest : public BinaryFontTest,
                        public ::testing::WithParamInterface<std::pair<const char*, uint32_t>> {};

TEST_P(BuiltInFontTest, LoadsWithTheLayoutOfTheEmbeddedFonts)
{
    const auto [name, kerningLimit] = GetParam();
    const std::vector<uint8_t> bytes = ResourceBytes(name);
    // Stops the test here if the resource is missing or too short, since the header reads below go
    // up to byte 31.
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("fnt00\xCC\xCC\xCC"));
    const uint32_t glyphCount = Header32(bytes, 24);
    const uint32_t kerningCount = Header32(bytes, 28);
    // With 159 glyphs the kerning table starts at 32 + 32 * 159 = 5120, and each pair moves the
    // texture a further 8 bytes on.
    const uint32_t textureStart = 32 + 32 * glyphCount + 8 * kerningCount;
    EXPECT_EQ(glyphCount, 159u);
    EXPECT_GT(kerningCount, 0u);
    EXPECT_LE(kerningCount, kerningLimit);
    EXPECT_EQ(Header32(bytes, 20), 1048594u);
    EXPECT_EQ(textureStart + Header32(bytes, 20), bytes.size()) << "the texture ends the resource";

    BinaryFont font;
    ASSERT_TRUE(font.LoadFromResource(name));
    EXPECT_EQ(font.GetLineHeight(), 43);
    EXPECT_EQ(DefinedCodes(font), ExpectedCodes());
    for (int code : ExpectedCodes()) {
        const BinaryFont::TGlyph& glyph = font.GetGlyph(code);
        EXPECT_EQ(glyph.height, 43.0f) << code;
        EXPECT_EQ(glyph.xOffset, 0.0f) << code;
        EXPECT_EQ(glyph.yOffset, 0.0f) << code;
        EXPECT_GT(glyph.advance, 0.0f) << code;
    }
    ASSERT_EQ(font.GetKerningPairs().size(), kerningCount);
    for (const BinaryFont::TKerningPair& pair : font.GetKerningPairs()) {
        EXPECT_TRUE(IsFontCode(pair.first) && IsFontCode(pair.second)) << pair.first << " " << pair.second;
        EXPECT_GE(pair.amount, -5);
        EXPECT_LE(pair.amount, 3);
        // A pair of amount 0 would have no effect, so its presence would suggest that the records
        // are read at the wrong offset.
        EXPECT_NE(pair.amount, 0);
    }

    IDirect3DTexture9* texture = font.GetTexture();
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 512u);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t inked = 0;
    bool white = true;
    for (uint32_t y = 0; y < 512; ++y) {
        // The pointer steps in 32-bit texels, so the pitch in bytes is divided by 4.
        const auto* row = static_cast<const uint32_t*>(locked.pBits) + y * (locked.Pitch / 4);
        for (uint32_t x = 0; x < 512; ++x) {
            // Stays false after the first texel that is not white, including texels that are fully
            // transparent.
            white = white && (row[x] & 0xFFFFFF) == 0xFFFFFF;
            inked += (row[x] >> 24) > 0x80 ? 1 : 0;
        }
    }
    texture->UnlockRect(0);
    EXPECT_TRUE(white) << "the colour is white, the coverage is in alpha";
    // About 4 percent of the 262,144 texels must be more than half covered, so an empty or
    // undecoded texture does not pass.
    EXPECT_GT(inked, 10000u);
}

// The number beside each name is an upper limit for the kerning count in that font's header.
INSTANTIATE_TEST_SUITE_P(Fonts, BuiltInFontTest,
                         ::testing::Values(std::make_pair("NEWFONT.FNT", 670u),
                                           std::make_pair("rusfont.fnt", 605u)));

TEST_F(BinaryFontTest, GlyphRecordsFillTheTableWithMetricsAndCorners)
{
    FontImageLayout layout;
    layout.textureWidth = 64;
    layout.textureHeight = 32;
    // Code, advance 20, size 16 by 8, position 32, 16 in the texture, then the two offsets. In a
    // texture of 64 by 32 this gives du = 16 / 64 and dv = 8 / 32, both 0.25, and a first corner
    // at 32 / 64 and 16 / 32, both 0.5.
    layout.glyphs = {{'A', 20, 16, 8, 32, 16, 1, -2}};
    BinaryFont font;
    const auto image = MakeFontImage(layout);
    ASSERT_TRUE(font.Load(image.data(), image.size()));
    const BinaryFont::TGlyph& glyph = font.GetGlyph('A');
    EXPECT_TRUE(glyph.defined);
    EXPECT_EQ(glyph.width, 16.0f);
    EXPECT_EQ(glyph.height, 8.0f);
    EXPECT_EQ(glyph.du, 0.25f);
    EXPECT_EQ(glyph.dv, 0.25f);
    EXPECT_EQ(glyph.xOffset, 1.0f);
    EXPECT_EQ(glyph.yOffset, -2.0f);
    EXPECT_EQ(glyph.advance, 20.0f);
    ASSERT_EQ(glyph.texCoords.size(), 4u);
    // The corners run from top left to top right, bottom right and bottom left; code that builds
    // the quads relies on this order.
    const float expected[4][2] = {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.75f}, {0.5f, 0.75f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(glyph.texCoords[k].x, expected[k][0]) << k;
        EXPECT_EQ(glyph.texCoords[k].y, expected[k][1]) << k;
    }
    // The line height is not taken from the glyph, which is only 8 high.
    EXPECT_EQ(font.GetLineHeight(), 16);
    EXPECT_FALSE(font.GetGlyph('B').defined);
    EXPECT_TRUE(font.GetGlyph('A' + 256).defined) << "codes index modulo 256";
}

TEST_F(BinaryFontTest, GlyphCodesFollowTheVersion)
{
    FontImageLayout layout;
    layout.version = '1';
    // Version 1 codes are 16 bits wide and are converted to the code page before they index the
    // table. 0x0416 has no counterpart there and becomes a question mark, so its advance of 11
    // turns up under that character.
    layout.glyphs = {{0x0041, 10}, {0x0416, 11}}; // A, and a letter code page 1252 lacks
    BinaryFont wide;
    auto image = MakeFontImage(layout);
    ASSERT_TRUE(wide.Load(image.data(), image.size()));
    EXPECT_TRUE(wide.GetGlyph('A').defined);
    EXPECT_EQ(wide.GetGlyph('?').advance, 11.0f) << "unmappable codes land on the default character";

    // Version "0" indexes with the first byte, whatever follows it.
    layout.version = '0';
    layout.ignoredByte = 0x01;
    layout.glyphs = {{0x41, 10}};
    BinaryFont narrow;
    image = MakeFontImage(layout);
    ASSERT_TRUE(narrow.Load(image.data(), image.size()));
    EXPECT_EQ(DefinedCodes(narrow), std::vector<int>{0x41});
}

TEST_F(BinaryFontTest, KerningCodesGoThroughTheAnsiCodePage)
{
    FontImageLayout layout = AvFontLayout();
    layout.kerning.push_back({0x00C9, 0x00E9, 3}); // É é: the same bytes in code page 1252
    layout.kerning.push_back({'A', 'V', -4});      // a later pair overwrites
    BinaryFont font;
    const auto image = MakeFontImage(layout);
    ASSERT_TRUE(font.Load(image.data(), image.size()));
    EXPECT_EQ(font.GetGlyph('A').kerning.at('V'), -4);
    EXPECT_EQ(font.GetGlyph(0xC9).kerning.at(0xE9), 3);
    // The list keeps every record, both A V pairs included, while the glyph's own map holds one
    // amount per following character and so ends at -4.
    EXPECT_EQ(font.GetKerningPairs().size(), 3u);
}

TEST_F(BinaryFontTest, RefusedImagesLeaveTheFontUnchanged)
{
    BinaryFont font;
    const auto good = MakeFontImage(AvFontLayout());
    ASSERT_TRUE(font.Load(good.data(), good.size()));
    IDirect3DTexture9* texture = font.GetTexture();

    // Returns the good image with one 32-bit header field replaced: offset 20 is the texture size,
    // 24 the glyph count and 28 the kerning count.
    const auto withHeader = [&](size_t offset, uint32_t value) {
        auto image = good;
        std::memcpy(image.data() + offset, &value, 4);
        return image;
    };
    auto wrongMagic = good;
    wrongMagic[3] = '1';
    // The huge counts also test for overflow. In 32 bits, 32 * 0xFFFFFFFF wraps to -32 and would
    // cancel the header's 32 bytes, making the table seem to fit. The short header is one byte
    // under 32, and the cut image lacks just its last byte.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"wrong magic", wrongMagic},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 31)},
        {"texture past the end", withHeader(20, static_cast<uint32_t>(good.size()))},
        {"glyphs past the end", withHeader(24, 0xFFFFFFFFu)},
        {"kerning past the end", withHeader(28, 0xFFFFFFFFu)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& [what, image] : cases) {
        EXPECT_FALSE(font.Load(image.data(), image.size())) << what;
        // The same texture, kerning list and line height after each refusal show that the sizes
        // are checked before anything is replaced.
        EXPECT_EQ(font.GetTexture(), texture) << what;
        EXPECT_EQ(font.GetKerningPairs().size(), 1u) << what;
        EXPECT_EQ(font.GetLineHeight(), 16) << what;
    }
    // A null pointer is refused even with a length that claims there is data.
    EXPECT_FALSE(font.Load(nullptr, 100));
    EXPECT_EQ(font.GetTexture(), texture);
}

// Here the sizes are right and only the texture bytes cannot be decoded. Load returns false
// although glyphs and kerning are already stored, so a caller must not take false to mean an
// untouched font.
TEST_F(BinaryFontTest, AnUnreadableTextureFailsWithTheGlyphsLoaded)
{
    FontImageLayout layout = AvFontLayout();
    layout.texture = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    BinaryFont font;
    const auto image = MakeFontImage(layout);
    EXPECT_FALSE(font.Load(image.data(), image.size()));
    EXPECT_TRUE(font.GetGlyph('A').defined);
    EXPECT_EQ(font.GetGlyph('A').kerning.at('V'), -2);
    EXPECT_EQ(font.GetTexture(), nullptr);
}

TEST_F(BinaryFontTest, ASecondLoadReleasesTheFirstTextureAndKeepsOtherGlyphs)
{
    BinaryFont font;
    const auto first = MakeFontImage(AvFontLayout());
    ASSERT_TRUE(font.Load(first.data(), first.size()));
    IDirect3DTexture9* earlier = font.GetTexture();
    // The extra reference keeps the first texture alive past the second load. When the test's
    // Release then returns 0, the font no longer holds it.
    earlier->AddRef();
    const DWORD loadedBefore = manager->GetLoadedTextureMemory();

    FontImageLayout layout;
    // The second font defines only B and has no kerning. The glyph table is merged with it, while
    // texture and kerning list are replaced.
    layout.glyphs = {{'B', 7}};
    const auto second = MakeFontImage(layout);
    ASSERT_TRUE(font.Load(second.data(), second.size()));
    EXPECT_NE(font.GetTexture(), nullptr);
    EXPECT_EQ(earlier->Release(), 0u) << "the font let go of its earlier texture";
    EXPECT_GT(manager->GetLoadedTextureMemory(), loadedBefore);
    EXPECT_TRUE(font.GetGlyph('A').defined) << "glyphs the new file lacks stay";
    EXPECT_TRUE(font.GetGlyph('B').defined);
    EXPECT_TRUE(font.GetKerningPairs().empty()) << "the kerning list is replaced";
}

TEST_F(BinaryFontTest, LoadsFromFilesAndResourcesOrReportsThemMissing)
{
    TestSupport::TempDir dir;
    const std::string path = (dir.Path() / "Font.fnt").string();
    const auto image = MakeFontImage(AvFontLayout());
    // The stream is a temporary, closed at the end of this statement, so the whole image is on
    // disk before the font opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    BinaryFont font;
    EXPECT_FALSE(font.LoadFromFile((dir.Path() / "Missing.fnt").string().c_str()));
    EXPECT_FALSE(font.LoadFromResource("NOSUCHFONT.FNT"));
    EXPECT_FALSE(font.GetGlyph('A').defined);
    EXPECT_TRUE(font.LoadFromFile(path.c_str()));
    EXPECT_TRUE(font.GetGlyph('A').defined);
}

TEST(BinaryFontColorTest, ChannelsAreRoundedAndClamped)
{
    // The result is packed as alpha, red, green, blue. 0.5 * 255 = 127.5 rounds up to 0x80, and
    // the alpha of 2.0 is held at 0xFF.
    EXPECT_EQ(BinaryFont::ToVertexColor(D3DXCOLOR(1.0f, 0.0f, 0.5f, 2.0f)), 0xFFFF0080u);
    // 0.25 * 255 = 63.75 becomes 64, or 0x40, and 0.999 gives 254.7 and so 0xFF; cutting off the
    // fraction would give 0x3F and 0xFE. The negative red is held at 0.
    EXPECT_EQ(BinaryFont::ToVertexColor(D3DXCOLOR(-1.0f, 0.25f, 0.999f, 0.0f)), 0x000040FFu);
    EXPECT_EQ(BinaryFont::ToVertexColor(D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f)), 0x661A334Du);
}

// Runs without the device fixture: creating and querying a font that has not been loaded needs no
// device.
TEST(BinaryFontEmptyTest, AnEmptyFontDefinesNothing)
{
    BinaryFont font;
    EXPECT_EQ(font.GetTexture(), nullptr);
    EXPECT_EQ(font.GetLineHeight(), 0);
    EXPECT_FALSE(font.GetGlyph('A').defined);
}

} // namespace
