// Every texture-stage operation of the fixed-function pixel stage against the value
// the test computes: arg1 = the texture, arg2 = the diffuse colour, arg0 = the factor.
#include "RenderFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace RenderTest {
namespace {

using Color = std::array<float, 4>; // r, g, b, a

// As r, g, b, a these are about 0.8, 0.4, 0.2, 0.6 for the texture, 0.5, 0.25, 1.0, 0.4 for the
// diffuse colour and 0.2, 0.6, 0.4, 0.8 for the factor. The three alphas differ, so an operation
// that blends by the wrong one gives another colour.
constexpr D3DCOLOR kTexture = 0x99CC6633;
constexpr D3DCOLOR kDiffuse = 0x668040FF;
constexpr D3DCOLOR kFactor = 0xCC339966;

// Splits a packed colour into fractions of 1, reordered from the packed a, r, g, b so that index 3
// is alpha.
Color Channels(D3DCOLOR c)
{
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// Pairs an operation with a formula for its result. The formula is called once per colour channel,
// with that channel of the three inputs first and the whole colours after them for operations that
// need an alpha or several channels. It may return values outside 0 to 1, since the test clamps
// them.
struct StageOpCase {
    const char* name;
    DWORD op;
    DWORD arg1 = D3DTA_TEXTURE;
    // The expected colour channel from texture t, diffuse d and factor f channels and alphas.
    std::function<float(float t, float d, float f, const Color& T, const Color& D, const Color& F)> expected;

    friend void PrintTo(const StageOpCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<StageOpCase> Cases()
{
    // The formulas leave out saturation. Modulate4x gives about 1.6 in red, which clamps to 1, and
    // Subtract gives 0.2 - 1.0 = -0.8 in blue, which clamps to 0. Lerp weighs by arg0: in red 0.2
    // x 0.8 + 0.8 x 0.502 is about 0.562, or 143 of 255.
    return {
        {"SelectArg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         [](float t, float, float, auto&, auto&, auto&) { return t; }},
        {"SelectArg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         [](float, float d, float, auto&, auto&, auto&) { return d; }},
        {"Modulate", D3DTOP_MODULATE, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return t * d; }},
        {"Modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return 2 * t * d; }},
        {"Modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return 4 * t * d; }},
        {"Add", D3DTOP_ADD, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return t + d; }},
        {"AddSigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return t + d - 0.5f; }},
        {"AddSigned2x", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return 2 * (t + d - 0.5f); }},
        {"Subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return t - d; }},
        {"AddSmooth", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto&) { return t + d - t * d; }},
        {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto& D, auto&) { return t * D[3] + d * (1 - D[3]); }},
        {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE,
         [](float t, float d, float, auto& T, auto&, auto&) { return t * T[3] + d * (1 - T[3]); }},
        {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE,
         [](float t, float d, float, auto&, auto&, auto& F) { return t * F[3] + d * (1 - F[3]); }},
        {"BlendTextureAlphaPm", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE,
         [](float t, float d, float, auto& T, auto&, auto&) { return t + d * (1 - T[3]); }},
        {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA,
         D3DTA_TEXTURE, // current is the diffuse colour in stage 0
         [](float t, float d, float, auto&, auto& D, auto&) { return t * D[3] + d * (1 - D[3]); }},
        {"ModulateAlphaAddColor", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE,
         [](float t, float d, float, auto& T, auto&, auto&) { return t + T[3] * d; }},
        {"ModulateColorAddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_TEXTURE,
         [](float t, float d, float, auto& T, auto&, auto&) { return t * d + T[3]; }},
        {"ModulateInvAlphaAddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_TEXTURE,
         [](float t, float d, float, auto& T, auto&, auto&) { return (1 - T[3]) * d + t; }},
        {"ModulateInvColorAddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_TEXTURE,
         [](float t, float d, float, auto& T, auto&, auto&) { return (1 - t) * d + T[3]; }},
        // The complemented texture makes the dot product positive: 4 x 0.125.
        {"DotProduct3", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
         [](float, float, float, auto& T, auto& D, auto&) {
             // The sum takes in the three colour channels, so each of them gets the same result.
             // With the plain texture it would be about -0.125 and clamp to 0, which could not be
             // told from a black draw.
             float dot = 0;
             for (int i = 0; i < 3; ++i)
                 dot += (1 - T[i] - 0.5f) * (D[i] - 0.5f);
             // Each argument was shifted to -0.5 to 0.5. The factor 4 makes up for the two
             // halvings, as if both had ranged from -1 to 1.
             return 4 * dot;
         }},
        {"MultiplyAdd", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE,
         [](float t, float d, float f, auto&, auto&, auto&) { return f + t * d; }},
        {"Lerp", D3DTOP_LERP, D3DTA_TEXTURE,
         [](float t, float d, float f, auto&, auto&, auto&) { return f * t + (1 - f) * d; }},
        {"Complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
         [](float t, float, float, auto&, auto&, auto&) { return 1 - t; }},
        {"AlphaReplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE,
         [](float, float, float, auto& T, auto&, auto&) { return T[3]; }},
    };
}

class TextureStageOpsTest : public RenderFixture, public ::testing::WithParamInterface<StageOpCase> {};

TEST_P(TextureStageOpsTest, ColourIsTheOperationOfItsArguments)
{
    const StageOpCase& test = GetParam();
    // A single texel gives the same texture colour across the rectangle, so texture coordinates do
    // not matter to the result.
    IDirect3DTexture9* texture = MakeTexture(1, 1, {kTexture});
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, texture);
    // The factor is read in two ways: as arg0 through D3DTA_TFACTOR, and as the blend weight of
    // BLENDFACTORALPHA through its alpha.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    device->SetTextureStageState(0, D3DTSS_COLOROP, test.op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, test.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Of the operations listed, MULTIPLYADD and LERP take this third argument; the two-argument
    // ones ignore it, so it can be set for each case alike.
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    DrawScreenRect(0, 0, 8, 8, kDiffuse);
    device->SetTexture(0, nullptr);
    texture->Release();

    const Color T = Channels(kTexture), D = Channels(kDiffuse), F = Channels(kFactor);
    D3DCOLOR expected = 0xFF000000u;
    for (int channel = 0; channel < 3; ++channel) {
        // Clamping comes before the conversion to a byte. A value above 1 would otherwise spill
        // into the neighbouring channel when shifted, and a negative one would set high bits.
        const float value =
            std::clamp(test.expected(T[channel], D[channel], F[channel], T, D, F), 0.0f, 1.0f);
        // Channels 0, 1 and 2 are shifted by 16, 8 and 0. For SelectArg1 red is 0.8 x 255 = 204,
        // placed as 0x00CC0000.
        expected |= static_cast<D3DCOLOR>(std::lround(value * 255)) << (16 - 8 * channel);
    }
    const D3DCOLOR actual = Frame().At(4, 4);
    // The tolerance allows for rounding in the device's own arithmetic.
    EXPECT_LE(TestSupport::ColorDistance(actual, expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << expected;
}

INSTANTIATE_TEST_SUITE_P(Operations, TextureStageOpsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StageOpCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
