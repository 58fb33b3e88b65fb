// sRGB: textures of the formats that report D3DUSAGE_QUERY_SRGBREAD read decoded
// with D3DSAMP_SRGBTEXTURE; render targets that report D3DUSAGE_QUERY_SRGBWRITE take
// encoded colours with D3DRS_SRGBWRITEENABLE.
#include "ShaderFixture.h"

#include <cmath>

namespace RenderTest {
namespace {

// The sRGB curve from stored value to linear light: a straight line near black and a power above
// it. 0x80, or 0.502, decodes to about 0.216, which is 55 of 255.
float Decoded(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The inverse of Decoded, from linear light to the stored value. 0.502 encodes to about 0.737, or
// 188 of 255.
float Encoded(float c)
{
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// An opaque grey with the same rounding and clamping in all three channels.
D3DCOLOR Grey(float value)
{
    const auto byte = static_cast<D3DCOLOR>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    return 0xFF000000u | byte << 16 | byte << 8 | byte;
}

// One CheckDeviceFormat query and the exact HRESULT it has to return, so unsupported formats are
// tested as well as supported ones.
struct QueryCase {
    const char* name;
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT result;

    friend void PrintTo(const QueryCase& test, std::ostream* out) { *out << test.name; }
};

// DXT1 appears on both sides: it can be read with decoding but not written as a render target.
// R5G6B5 is refused for both.
std::vector<QueryCase> QueryCases()
{
    return {
        {"ReadA8R8G8B8", D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {"ReadX8R8G8B8", D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {"ReadDxt1", D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
        {"ReadDxt5", D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
        {"ReadR5G6B5", D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
        {"WriteA8R8G8B8", D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {"WriteX8R8G8B8", D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3D_OK},
        {"WriteDxt1", D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {"WriteR5G6B5", D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
    };
}

class SrgbQueryTest : public RenderFixture, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SrgbQueryTest, ReportsTheFormatsItDraws)
{
    const QueryCase& test = GetParam();
    // X8R8G8B8 is the display format the query is made against, the same for each case. The format
    // under test is the last argument.
    EXPECT_EQ(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, test.usage,
                                          test.type, test.format),
              test.result);
}

INSTANTIATE_TEST_SUITE_P(Queries, SrgbQueryTest, ::testing::ValuesIn(QueryCases()),
                         [](const ::testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

// Computed from the byte, so Grey(kTexel) gives back exactly 0x80 in each channel.
constexpr float kTexel = 0x80 / 255.0f;

// A DXT1 block of one grey texel value, 5:6:5: red and blue 16 of 31, green 33 of 63.
constexpr uint16_t kDxtGrey = 16 << 11 | 33 << 5 | 16;
// Widening repeats the top bits: 16 << 3 | 16 >> 2 = 132. The six-bit green 33 widens to 134
// instead.
constexpr float kDxtRed = 132 / 255.0f; // 16 of 31 widened to 8 bits

constexpr const char* kSampling = "ps_2_0\ndcl t0\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n";

// One draw with the two sRGB switches. The expected colour is worked out on the CPU with Decoded
// and Encoded.
struct DrawCase {
    const char* name;
    D3DFORMAT format;
    bool srgbTexture;
    bool srgbWrite;
    D3DCOLOR expected;
    // A mask applied to both the drawn and the expected colour before they are compared.
    D3DCOLOR compared = 0xFFFFFFFF; // the channels compared
    const char* pixelShader = nullptr;

    friend void PrintTo(const DrawCase& test, std::ostream* out) { *out << test.name; }
};

// The first case is the control with both conversions off. In the round trip the decoded 0.216 is
// encoded back to 0.502, so the texel comes out unchanged.
std::vector<DrawCase> DrawCases()
{
    return {
        {"Neither", D3DFMT_A8R8G8B8, false, false, Grey(kTexel)},
        {"ReadDecodes", D3DFMT_A8R8G8B8, true, false, Grey(Decoded(kTexel))},
        {"ReadDecodesX8R8G8B8", D3DFMT_X8R8G8B8, true, false, Grey(Decoded(kTexel))},
        {"WriteEncodes", D3DFMT_A8R8G8B8, false, true, Grey(Encoded(kTexel))},
        {"BothRoundTrip", D3DFMT_A8R8G8B8, true, true, Grey(kTexel)},
        {"PixelShaderReadDecodes", D3DFMT_A8R8G8B8, true, false, Grey(Decoded(kTexel)), 0xFFFFFFFF,
         kSampling},
        {"PixelShaderWriteEncodes", D3DFMT_A8R8G8B8, false, true, Grey(Encoded(kTexel)), 0xFFFFFFFF,
         kSampling},
        // The DXT1 texel's green differs from its red and blue: only those are compared.
        {"ReadDecodesDxt1", D3DFMT_DXT1, true, false, Grey(Decoded(kDxtRed)), 0x00FF00FF},
    };
}

// Draws a texture of one uniform colour, so neither filtering nor the exact sampling position
// affects the result.
class SrgbDrawTest : public ShaderFixture, public ::testing::WithParamInterface<DrawCase> {
protected:
    IDirect3DTexture9* GreyTexture(D3DFORMAT format)
    {
        // A 4x4 DXT1 texture is a single block of eight bytes, two colours and sixteen 2-bit
        // indices, which is written by hand below.
        if (format != D3DFMT_DXT1)
            return MakeTexture(4, 4, std::vector<D3DCOLOR>(16, Grey(kTexel)), format);
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        auto* block = static_cast<uint8_t*>(locked.pBits);
        // Both endpoint colours are the same 5:6:5 value, 0x8430, stored low byte first.
        block[0] = block[2] = kDxtGrey & 0xFF;
        block[1] = block[3] = kDxtGrey >> 8;
        // Index 0 selects the first colour for all sixteen texels. With equal endpoints index 3
        // would mean transparent black, so the indices have to be cleared.
        std::fill(block + 4, block + 8, 0);
        texture->UnlockRect(0);
        return texture;
    }
};

TEST_P(SrgbDrawTest, DecodesAndEncodesAsSet)
{
    const DrawCase& test = GetParam();
    IDirect3DTexture9* texture = GreyTexture(test.format);
    ASSERT_NE(texture, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, test.srgbTexture);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, test.srgbWrite);
    // Takes the first argument, by default the texture, and leaves the vertex colour out. It has
    // no effect in the cases that set a pixel shader.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    if (test.pixelShader != nullptr)
        UsePixelShader(test.pixelShader);
    DrawScreenRect(0, 0, 8, 8);
    // Unbound before the release, since this texture is not kept by the fixture.
    device->SetTexture(0, nullptr);
    texture->Release();
    // Channels outside the mask become zero on both sides and so cannot add to the distance.
    const D3DCOLOR expected = test.expected & test.compared;
    const D3DCOLOR actual = Frame().At(4, 4) & test.compared;
    EXPECT_LE(TestSupport::ColorDistance(actual, expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << expected;
}

INSTANTIATE_TEST_SUITE_P(Draws, SrgbDrawTest, ::testing::ValuesIn(DrawCases()),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
