/*
 * Checks the conversion between packed pixels and float colours, first on bare rows of bytes and
 * then on surfaces and whole textures. Expected values are written as raw pixels, so both field
 * positions and rounding are pinned. Helpers store a known pattern, the function under test
 * changes it, and the pixels are read back by locking the surface. A lock left open by the tested
 * code would therefore make the next helper fail.
 */
#include "Engine/Graphics/TexelUtils.h"

#include "support/GraphicsTestDevice.h"

#include <cmath>
#include <limits>

using namespace GraphicsTest;

namespace {

// Fed to WriteTexel as a channel value; comparisons with NaN are false, so a clamp has to be
// written with it in mind.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Assembles the pixel with its lowest byte first, independently of the code under test. The bytes
// 00 F8 give 0xF800. The index x counts pixels, not bytes.
uint32_t LoadPixel(const BYTE* row, UINT x, UINT bytes)
{
    uint32_t value = 0;
    for (UINT i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(row[x * bytes + i]) << (8 * i);
    return value;
}

// The inverse of LoadPixel. Bits of value above the pixel's size are dropped.
void StorePixel(BYTE* row, UINT x, UINT bytes, uint32_t value)
{
    for (UINT i = 0; i < bytes; ++i)
        row[x * bytes + i] = static_cast<BYTE>(value >> (8 * i));
}

// Everything but the two 32-bit formats is taken to be 16 bits wide, which holds for the formats
// passed in here. A test that passes a format of another size needs a new branch first.
UINT PixelBytes(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
}

// The comparison allows a few units in the last place, because fractions such as 7/15 need not
// come out bit for bit the same.
void ExpectColour(const D3DXCOLOR& actual, const D3DXCOLOR& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST(TexelUtils, ReadTexelScalesEachFieldAndReadsMissingChannelsAsZero)
{
    struct Case {
        D3DFORMAT format;
        uint32_t pixel;
        D3DXCOLOR expected;
    };
    // Expected colours are in the order red, green, blue, alpha. In 0x3F70 the four-bit fields are
    // alpha 3, red 15, green 7 and blue 0, each divided by 15. The unused top bits of the X
    // formats are read as alpha. V8U8 delivers its low byte as red, and L6V5U5 its top six bits as
    // blue.
    const Case cases[] = {
        {D3DFMT_R5G6B5, 0xF800, {1, 0, 0, 0}},
        {D3DFMT_A1R5G5B5, 0x8000, {0, 0, 0, 1}},
        {D3DFMT_X1R5G5B5, 0x83E0, {0, 1, 0, 1}},
        {D3DFMT_A4R4G4B4, 0x3F70, {1, 7.0f / 15, 0, 3.0f / 15}},
        {D3DFMT_A8R3G3B2, 0x55E0, {1, 0, 0, 85.0f / 255}},
        {D3DFMT_X8R8G8B8, 0x80FF4000, {1, 64.0f / 255, 0, 128.0f / 255}},
        {D3DFMT_V8U8, 0x00FF, {1, 0, 0, 0}},
        {D3DFMT_L6V5U5, 0xFC00, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        BYTE row[8] = {};
        // The pixel goes to index 1, so a wrong pixel size or offset would read the zeros around
        // it.
        StorePixel(row, 1, PixelBytes(c.format), c.pixel);
        // 9 is outside the range of a decoded channel, so a channel left unwritten would be
        // noticed.
        D3DXCOLOR colour(9, 9, 9, 9);
        ReadTexel(row, c.format, 1, &colour);
        ExpectColour(colour, c.expected);
    }
}

TEST(TexelUtils, WriteTexelTruncatesClampsAndKeepsAlpha)
{
    struct Case {
        const char* what;
        D3DFORMAT format;
        uint32_t before;
        D3DXCOLOR colour;
        uint32_t after;
    };
    // Scaling cuts off the fraction: 0.5 * 31 = 15.5 is stored as 15, and 0.5 * 255 = 127.5 as
    // 0x7F. Alpha bits keep what was in the pixel whatever alpha the colour has. Without the
    // clamp, 2.0 * 31 = 62 would need six bits and run from blue into green. The case for values
    // below 0 and NaN starts from 0xFFFF to show that zeros are really written.
    const Case cases[] = {
        {"alpha bit kept", D3DFMT_A1R5G5B5, 0x8000, {1, 1, 1, 0}, 0xFFFF},
        {"0.5 truncated to 15", D3DFMT_R5G6B5, 0x0000, {0.5f, 0, 0, 1}, 15u << 11},
        {"332 red", D3DFMT_A8R3G3B2, 0x0000, {1, 0, 0, 1}, 0x00E0},
        {"32-bit alpha byte kept", D3DFMT_A8R8G8B8, 0x12000000, {1, 0.5f, 0, 0}, 0x12FF7F00},
        {"V8U8 ignores blue", D3DFMT_V8U8, 0x0000, {1, 0.5f, 1, 1}, 0x7FFF},
        {"L6V5U5", D3DFMT_L6V5U5, 0x0000, {0, 0, 1, 1}, 0xFC00},
        // Out of range: clamped, never spilling into a neighbouring field.
        {"above 1", D3DFMT_R5G6B5, 0x0000, {0, 0, 2.0f, 0}, 0x001F},
        {"below 0 and NaN", D3DFMT_R5G6B5, 0xFFFF, {-1.0f, kNaN, 1, 0}, 0x001F},
        {"4444 above 1", D3DFMT_A4R4G4B4, 0x0000, {0, 0, 1.7f, 0}, 0x000F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BYTE row[8] = {};
        StorePixel(row, 1, PixelBytes(c.format), c.before);
        WriteTexel(row, c.format, 1, c.colour);
        EXPECT_EQ(LoadPixel(row, 1, PixelBytes(c.format)), c.after);
        EXPECT_EQ(LoadPixel(row, 0, PixelBytes(c.format)), 0u); // the neighbour is untouched
    }
}

// D3DFMT_R8G8B8 belongs to no supported group. Writing leaves the row as it was, and reading
// leaves the caller's colour as it was, so callers must set a default themselves.
TEST(TexelUtils, FormatsOutsideTheGroupsAreLeftAlone)
{
    BYTE row[6] = {1, 2, 3, 4, 5, 6};
    WriteTexel(row, D3DFMT_R8G8B8, 0, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[5], 6);
    D3DXCOLOR colour(0.25f, 0.25f, 0.25f, 0.25f);
    ReadTexel(row, D3DFMT_R8G8B8, 0, &colour);
    ExpectColour(colour, {0.25f, 0.25f, 0.25f, 0.25f});
}

// --- surfaces and textures --------------------------------------------------------------

class TexelSurfaceTest : public DeviceLayerTest {
protected:
    void TearDown() override
    {
        // Objects are released before the base class takes down the device that made them.
        for (IUnknown* object : owned)
            object->Release();
        DeviceLayerTest::TearDown();
    }

    // The scratch pool is used because its surfaces can be locked and are not bound by the
    // device's format limits. The fill gives a known start for tests that check which bits
    // survive.
    IDirect3DSurface9* Surface(UINT width, UINT height, D3DFORMAT format, uint32_t fill = 0)
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(
            device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SCRATCH, &surface, nullptr),
            D3D_OK);
        owned.push_back(surface);
        Fill(surface, fill);
        return surface;
    }

    IDirect3DTexture9* Texture(UINT size, UINT levels, D3DFORMAT format)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(size, size, levels, 0, format, D3DPOOL_SCRATCH, &texture, nullptr),
                  D3D_OK);
        owned.push_back(texture);
        return texture;
    }

    // GetSurfaceLevel adds a reference per call and each one is recorded, so asking for the same
    // level repeatedly stays balanced.
    IDirect3DSurface9* Level(IDirect3DTexture9* texture, UINT level)
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(texture->GetSurfaceLevel(level, &surface), D3D_OK);
        owned.push_back(surface);
        return surface;
    }

    static void Fill(IDirect3DSurface9* surface, uint32_t value)
    {
        Visit(surface, [&](BYTE* row, UINT x, UINT bytes) { StorePixel(row, x, bytes, value); });
    }
    // Coordinates outside the surface match no pixel and yield 0, so a test expecting 0 must take
    // care that its coordinates are valid.
    static uint32_t Pixel(IDirect3DSurface9* surface, UINT x, UINT y)
    {
        uint32_t value = 0;
        Visit(
            surface,
            [&](BYTE* row, UINT px, UINT bytes) {
                if (px == x)
                    value = LoadPixel(row, x, bytes);
            },
            y);
        return value;
    }
    // The number of pixels equal to value.
    static UINT Count(IDirect3DSurface9* surface, uint32_t value)
    {
        UINT count = 0;
        Visit(surface, [&](BYTE* row, UINT x, UINT bytes) { count += LoadPixel(row, x, bytes) == value; });
        return count;
    }

    // Calls f for the pixels of one row, or of all rows when onlyRow is UINT_MAX. The function
    // returns void because ASSERT_EQ leaves by a plain return; after a failed lock f is not called
    // and callers see their initial value.
    template <typename F> static void Visit(IDirect3DSurface9* surface, F&& f, UINT onlyRow = UINT_MAX)
    {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            if (onlyRow != UINT_MAX && y != onlyRow)
                continue;
            // Rows are found through the pitch, which may be larger than the width times the pixel
            // size.
            BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x)
                f(row, x, PixelBytes(desc.Format));
        }
        surface->UnlockRect();
    }

    std::vector<IUnknown*> owned;
};

TEST_F(TexelSurfaceTest, FillSurfaceWritesAlphaClamped)
{
    IDirect3DSurface9* surface = Surface(5, 3, D3DFMT_A4R4G4B4);
    ASSERT_EQ(FillSurface(surface, D3DXCOLOR(1, 0.5f, 0, 0.25f)), D3D_OK);
    // Unlike WriteTexel, filling also stores alpha: 0.25 * 15 = 3.75 becomes 3 and 0.5 * 15 = 7.5
    // becomes 7, giving 0x3F70 in all 5 * 3 pixels.
    EXPECT_EQ(Count(surface, 0x3F70), 15u);

    ASSERT_EQ(FillSurface(surface, D3DXCOLOR(0, 0, 0, 1.5f)), D3D_OK);
    EXPECT_EQ(Count(surface, 0xF000), 15u);

    IDirect3DSurface9* noAlpha = Surface(2, 2, D3DFMT_R5G6B5);
    ASSERT_EQ(FillSurface(noAlpha, D3DXCOLOR(0, 0, 1, 1)), D3D_OK);
    EXPECT_EQ(Count(noAlpha, 0x001F), 4u);

    // The error of the lock is passed on and the pixels stay as they were. The failure is used up
    // by then, so Count can lock the surface again.
    Hooks().FailNext(D3D9Call::LockRect, D3DERR_INVALIDCALL);
    EXPECT_EQ(FillSurface(surface, D3DXCOLOR(1, 1, 1, 1)), D3DERR_INVALIDCALL);
    EXPECT_EQ(Count(surface, 0xF000), 15u);
}

TEST_F(TexelSurfaceTest, WriteSurfaceFromColorsDerivesAlphaFromTheMean)
{
    IDirect3DSurface9* surface = Surface(2, 2, D3DFMT_A8R3G3B2, 0x1234);
    // The outer index is x and the inner one y, so {1, 0, 0} belongs to the pixel at (0, 1). Its
    // mean is 1/3, and 255 / 3 = 85 = 0x55 becomes the alpha byte.
    const TColorColumns columns = {{{1, 1, 1}, {1, 0, 0}}, {{0, 0, 0}, {2, 2, 2}}};
    ASSERT_EQ(WriteSurfaceFromColors(surface, columns), D3D_OK);
    EXPECT_EQ(Pixel(surface, 0, 0), 0xFFFFu);
    EXPECT_EQ(Pixel(surface, 0, 1), 0x55E0u); // alpha 85
    EXPECT_EQ(Pixel(surface, 1, 0), 0x0000u);
    EXPECT_EQ(Pixel(surface, 1, 1), 0xFFFFu); // a mean above 1 stays in its field
}

TEST_F(TexelSurfaceTest, WriteSurfaceFromColorsLeavesPixelsWithoutAColour)
{
    IDirect3DSurface9* surface = Surface(3, 3, D3DFMT_R5G6B5, 0xAAAA);
    // The columns may be shorter than the surface or absent. Two colours in the first column and
    // one in the second change three pixels; the other six of the nine keep 0xAAAA.
    const TColorColumns columns = {{{1, 1, 1}, {1, 1, 1}}, {{1, 1, 1}}};
    ASSERT_EQ(WriteSurfaceFromColors(surface, columns), D3D_OK);
    EXPECT_EQ(Count(surface, 0xFFFF), 3u);
    EXPECT_EQ(Count(surface, 0xAAAA), 6u);
}

TEST_F(TexelSurfaceTest, CopySurfaceKeepsTheDestinationAlpha)
{
    IDirect3DSurface9* source = Surface(4, 4, D3DFMT_R5G6B5, 0xF800);
    IDirect3DSurface9* destination = Surface(4, 4, D3DFMT_A8R8G8B8, 0x5A000000);
    EXPECT_TRUE(CopySurface(destination, source));
    // Red is widened from five bits to 0xFF, while the alpha byte 0x5A comes from the destination,
    // since colour alone is copied.
    EXPECT_EQ(Count(destination, 0x5AFF0000), 16u);
}

TEST_F(TexelSurfaceTest, CopySurfaceOfDifferentSizesCopiesTheCommonArea)
{
    IDirect3DSurface9* source = Surface(256, 256, D3DFMT_X8R8G8B8, 0xFF0000FF);
    IDirect3DSurface9* destination = Surface(128, 64, D3DFMT_X8R8G8B8, 0);
    // False reports the size mismatch, not a failed copy: the 128 x 64 pixels that both surfaces
    // have are still written. The source's top byte 0xFF does not arrive, because the destination
    // keeps its own.
    EXPECT_FALSE(CopySurface(destination, source));
    EXPECT_EQ(Count(destination, 0x000000FF), 128u * 64u);

    IDirect3DSurface9* large = Surface(256, 256, D3DFMT_X8R8G8B8, 0);
    EXPECT_FALSE(CopySurface(large, destination));
    EXPECT_EQ(Count(large, 0x000000FF), 128u * 64u);
}

TEST_F(TexelSurfaceTest, CopySurfaceReportsWhichLockFailed)
{
    IDirect3DSurface9* source = Surface(2, 2, D3DFMT_R5G6B5, 0xFFFF);
    IDirect3DSurface9* destination = Surface(2, 2, D3DFMT_R5G6B5, 0);
    // The destination is locked before the source, so the first lock to fail is reported as the
    // destination's.
    Hooks().FailNext(D3D9Call::LockRect, D3DERR_INVALIDCALL);
    EXPECT_FALSE(CopySurface(destination, source));
    EXPECT_NE(NewLogText().find("FAILED to lock destination texture!\n"), std::string::npos);

    IDirect3DSurface9* locked = Surface(2, 2, D3DFMT_R5G6B5);
    D3DLOCKED_RECT rect{};
    ASSERT_EQ(source->LockRect(&rect, nullptr, 0), D3D_OK); // a locked source cannot be locked again
    EXPECT_FALSE(CopySurface(locked, source));
    source->UnlockRect();
    EXPECT_NE(NewLogText().find("FAILED to lock source texture!\n"), std::string::npos);
    EXPECT_EQ(Count(locked, 0), 4u);
    // The destination was unlocked again.
    EXPECT_EQ(locked->LockRect(&rect, nullptr, 0), D3D_OK);
    locked->UnlockRect();
}

TEST_F(TexelSurfaceTest, AlphaFromLuminance)
{
    IDirect3DSurface9* surface = Surface(2, 1, D3DFMT_A8R8G8B8, 0x00FF0000);
    ASSERT_EQ(SetSurfaceAlphaFromLuminance(surface), D3D_OK);
    // The value stored is the plain mean of the three channels: pure red gives 255 / 3 = 85 =
    // 0x55. A weighted luminance would give another number.
    EXPECT_EQ(Pixel(surface, 1, 0), 0x55FF0000u);

    IDirect3DSurface9* noAlpha = Surface(2, 1, D3DFMT_R5G6B5, 0x1234);
    // A format without alpha is accepted and left unchanged, not treated as an error.
    ASSERT_EQ(SetSurfaceAlphaFromLuminance(noAlpha), D3D_OK);
    EXPECT_EQ(Count(noAlpha, 0x1234), 2u);

    IDirect3DTexture9* texture = Texture(4, 2, D3DFMT_A4R4G4B4);
    Fill(Level(texture, 0), 0x0FFF);
    Fill(Level(texture, 1), 0x0F00);
    SetTextureAlphaFromLuminance(texture);
    EXPECT_EQ(Count(Level(texture, 0), 0xFFFF), 16u);
    // In the second level, pure red has a mean of 1/3, and 15 / 3 gives an alpha of 5. The level
    // is 2 x 2, hence four pixels.
    EXPECT_EQ(Count(Level(texture, 1), 0x5F00), 4u);
}

TEST_F(TexelSurfaceTest, CopyTextureLevelByLevel)
{
    IDirect3DTexture9* source = Texture(8, 3, D3DFMT_R5G6B5);
    for (UINT level = 0; level < 3; ++level)
        Fill(Level(source, level), 0x07E0);
    IDirect3DTexture9* same = Texture(8, 3, D3DFMT_X8R8G8B8);
    EXPECT_TRUE(CopyTexture(same, source));
    EXPECT_EQ(Count(Level(same, 2), 0x0000FF00), 4u);

    IDirect3DTexture9* fewer = Texture(8, 2, D3DFMT_X8R8G8B8);
    // Differing level counts make the result false, as differing sizes do for surfaces. Level 1 of
    // an 8 x 8 texture is 4 x 4, hence 16 pixels.
    EXPECT_FALSE(CopyTexture(fewer, source));
    EXPECT_EQ(Count(Level(fewer, 1), 0x0000FF00), 16u); // common levels are copied anyway

    IDirect3DTexture9* compressed = Texture(8, 1, D3DFMT_DXT5);
    // Compressed sources are refused with a message of their own, as their pixels cannot be read
    // one at a time.
    EXPECT_FALSE(CopyTexture(same, compressed));
    EXPECT_NE(NewLogText().find("FAILED to read info from DXT texture!\n"), std::string::npos);
}

TEST_F(TexelSurfaceTest, TextureWritersGoThroughEveryLevel)
{
    IDirect3DTexture9* texture = Texture(4, 3, D3DFMT_A8R8G8B8);
    FillTextureFromFunction(texture, [](UINT level, UINT x, UINT y) {
        return D3DXCOLOR(level / 2.0f, x / 4.0f, y / 4.0f, 0.0f);
    });
    // Green is 0.75 * 255 = 191.25, cut to 0xBF, and blue 63.75, cut to 0x3F. The alpha of 0
    // returned by the function is ignored in favour of the mean.
    EXPECT_EQ(Pixel(Level(texture, 0), 3, 1), 0x5500BF3Fu); // alpha: the mean of 0, 0.75 and 0.25
    EXPECT_EQ(Pixel(Level(texture, 2), 0, 0), 0x55FF0000u);

    // Each level takes the top-left part of the columns.
    TColorColumns columns(4, std::vector<D3DXVECTOR3>(4, D3DXVECTOR3(0, 0, 0)));
    columns[1][1] = D3DXVECTOR3(0, 0, 1);
    WriteTextureFromColors(texture, columns);
    EXPECT_EQ(Pixel(Level(texture, 0), 1, 1), 0x550000FFu);
    EXPECT_EQ(Pixel(Level(texture, 1), 1, 1), 0x550000FFu);
    // The last level is a single pixel and takes columns[0][0], which is black, so the blue entry
    // does not blend into it. The previous value 0x55FF0000 is fully replaced, alpha included.
    EXPECT_EQ(Pixel(Level(texture, 2), 0, 0), 0x00000000u);
}

} // namespace
