// The most detailed level a managed texture is sampled at: the larger of its LOD
// (SetLOD) and the sampler's D3DSAMP_MAXMIPLEVEL.
#include "RenderFixture.h"

#include <array>

namespace RenderTest {
namespace {

// One colour per level, red, green and blue from the most detailed down, so the drawn colour names
// the level it was sampled from.
constexpr std::array<D3DCOLOR, 3> kLevelColors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

struct LodCase {
    const char* name;
    DWORD lod;
    DWORD maxMipLevel;
    UINT level; // the level whose colour is drawn

    friend void PrintTo(const LodCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<LodCase> Cases()
{
    // Each level is the larger of the two settings, for example lod 1 with maxMipLevel 2 gives 2.
    // Both orders are listed, so taking either setting alone or their sum would fail a row.
    return {
        {"Neither", 0, 0, 0},
        {"LodOnly", 1, 0, 1},
        {"MaxMipLevelOnly", 0, 1, 1},
        {"LodAboveMaxMipLevel", 2, 1, 2},
        {"MaxMipLevelAboveLod", 1, 2, 2},
    };
}

class TextureLodTest : public RenderFixture, public ::testing::WithParamInterface<LodCase> {};

TEST_P(TextureLodTest, SamplesTheLargerOfLodAndMaxMipLevel)
{
    const LodCase& test = GetParam();
    IDirect3DTexture9* texture = nullptr;
    // The managed pool is needed because SetLOD has an effect on managed textures only.
    ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked{};
        texture->LockRect(level, &locked, nullptr, 0);
        // The levels are 4, 2 and 1 texels wide.
        const UINT size = 4 >> level;
        // Rows are found through Pitch, which may be larger than the width in bytes.
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    kLevelColors[level];
        texture->UnlockRect(level);
    }
    texture->SetLOD(test.lod);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Point filtering between levels takes one whole level, so the result is a pure colour and not
    // a blend of two.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, test.maxMipLevel);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawScreenRect(0, 0, 4, 4); // one pixel per texel of level 0
    // The device holds its own reference to a bound texture, so unbinding comes before the release
    // that is meant to free it.
    device->SetTexture(0, nullptr);
    texture->Release();
    const D3DCOLOR actual = Frame().At(2, 2);
    EXPECT_LE(TestSupport::ColorDistance(actual, kLevelColors[test.level]), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << kLevelColors[test.level];
}

INSTANTIATE_TEST_SUITE_P(Levels, TextureLodTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LodCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
