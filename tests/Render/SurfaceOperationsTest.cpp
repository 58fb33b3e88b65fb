// Clears with the rectangle count and pointer in every combination, copies between
// off-screen plain surfaces, and colour fills of compressed and texture surfaces.
#include "RenderFixture.h"

namespace RenderTest {
namespace {

// The target starts black, so a pixel that has turned into kFill was reached by the clear or copy
// under test.
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kFill = 0xFFFF8040;

// One combination of rectangle count and pointer. The two arguments vary independently, so a count
// can come without a pointer and a pointer without a count.
struct ClearCase {
    const char* name;
    DWORD count;
    bool rects;
    HRESULT result;
    D3DCOLOR outside; // a pixel outside the rectangle
    D3DCOLOR inside;  // a pixel inside it

    friend void PrintTo(const ClearCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<ClearCase> ClearCases()
{
    // Just the last row, with both a count and a pointer, limits the clear and keeps black
    // outside. The other three rows expect kFill at both pixels and still D3D_OK.
    return {
        {"NoCountWithRectangleClearsAll", 0, true, D3D_OK, kFill, kFill},
        {"CountWithoutRectangleClearsAll", 1, false, D3D_OK, kFill, kFill},
        {"NoCountNoRectangleClearsAll", 0, false, D3D_OK, kFill, kFill},
        {"CountWithRectangleClearsIt", 1, true, D3D_OK, kBlack, kFill},
    };
}

class SurfaceClearTest : public RenderFixture, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(SurfaceClearTest, ClearsTheComputedArea)
{
    const ClearCase& test = GetParam();
    // This clear of the whole target gives the outside pixel a known colour; without it, leftover
    // contents could pass for a result.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    // Right and bottom are exclusive, so the rectangle covers pixels 0 to 7: (4, 4) is inside and
    // (32, 32) outside.
    const D3DRECT rect{0, 0, 8, 8};
    EXPECT_EQ(device->Clear(test.count, test.rects ? &rect : nullptr, D3DCLEAR_TARGET, kFill, 1.0f, 0),
              test.result);
    const TestSupport::Image frame = Frame();
    EXPECT_LE(TestSupport::ColorDistance(frame.At(4, 4), test.inside), 2) << std::hex << frame.At(4, 4);
    EXPECT_LE(TestSupport::ColorDistance(frame.At(32, 32), test.outside), 2) << std::hex << frame.At(32, 32);
}

INSTANTIATE_TEST_SUITE_P(Clears, SurfaceClearTest, ::testing::ValuesIn(ClearCases()),
                         [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

class SurfaceCopyTest : public RenderFixture {
protected:
    // Returns a square surface in the default pool, whose reference the caller must release. A
    // failed creation is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value; callers therefore check for null before using the result.
    IDirect3DSurface9* PlainSurface(D3DFORMAT format, UINT size = kSize)
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(size, size, format, D3DPOOL_DEFAULT, &surface, nullptr),
                  D3D_OK);
        return surface;
    }
};

TEST_F(SurfaceCopyTest, StretchRectCopiesBetweenPlainSurfaces)
{
    // The colour travels from the fill of source through copy to the back buffer, so the one pixel
    // read at the end covers both successful copies.
    IDirect3DSurface9* source = PlainSurface(D3DFMT_X8R8G8B8);
    IDirect3DSurface9* copy = PlainSurface(D3DFMT_X8R8G8B8);
    ASSERT_TRUE(source != nullptr && copy != nullptr);
    ASSERT_EQ(device->ColorFill(source, nullptr, kFill), D3D_OK);
    EXPECT_EQ(device->StretchRect(source, nullptr, copy, nullptr, D3DTEXF_NONE), D3D_OK);
    // A plain surface cannot be scaled into another.
    const RECT half{0, 0, kSize / 2, kSize / 2};
    EXPECT_EQ(device->StretchRect(source, nullptr, copy, &half, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(device->StretchRect(copy, nullptr, back, nullptr, D3DTEXF_NONE), D3D_OK);
    // GetBackBuffer added a reference, which is given back here along with the two surfaces.
    back->Release();
    source->Release();
    copy->Release();
    EXPECT_LE(TestSupport::ColorDistance(Frame().At(32, 32), kFill), 2);
}

// The 5:6:5 colour that a filled DXT1 block holds, widened back to 8 bits.
D3DCOLOR Widened565(uint16_t c)
{
    // The fields are 5, 6 and 5 bits wide from the top, hence the shifts by 11 and 5 and the wider
    // mask for green.
    const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255. For kFill, green 0x80 is stored as 32 and widens to 130, and blue 0x40 is stored
    // as 8 and widens to 66, both within the tolerance of 2.
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

TEST_F(SurfaceCopyTest, ColorFillFillsACompressedPlainSurface)
{
    // DXT1 stores blocks of 4 by 4 texels in 8 bytes, so this 8 by 8 surface has two rows of two
    // blocks.
    IDirect3DSurface9* surface = PlainSurface(D3DFMT_DXT1, 8);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(device->ColorFill(surface, nullptr, kFill), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int row = 0; row < 2; ++row)
        for (int block = 0; block < 2; ++block) {
            // For a compressed format Pitch is the distance between rows of blocks, not rows of
            // texels.
            const auto* bytes = static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch + block * 8;
            const uint16_t color0 = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            // The last four bytes hold sixteen 2-bit indices. The cast keeps the shift by 24
            // unsigned, as a byte of 0x80 or more would not fit a signed int there.
            const uint32_t indices =
                bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
            EXPECT_LE(TestSupport::ColorDistance(Widened565(color0), kFill), 2) << std::hex << color0;
            EXPECT_EQ(indices, 0u); // every texel takes colour 0
        }
    surface->UnlockRect();
    surface->Release();
}

TEST_F(SurfaceCopyTest, ColorFillRefusesATextureLevelThatIsNoRenderTarget)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device->ColorFill(level, nullptr, kFill), D3DERR_INVALIDCALL);
    level->Release();
    texture->Release();

    // The second texture differs from the first just in its render target usage, so the changed
    // result of ColorFill comes from that flag.
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture, nullptr),
              D3D_OK);
    texture->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device->ColorFill(level, nullptr, kFill), D3D_OK);
    level->Release();
    texture->Release();
}

} // namespace
} // namespace RenderTest
