// A stage whose arguments read a texture that is not bound passes the current colour
// and alpha on, so untextured draws keep their diffuse alpha for blending and the
// alpha test.
#include "RenderFixture.h"

#include <functional>

namespace RenderTest {
namespace {

constexpr D3DCOLOR kClear = 0xFF000000;
// The alpha is low but not zero, so blending and the alpha test both show whether it survived: an
// opaque alpha in its place would give a different picture.
constexpr D3DCOLOR kDiffuse = 0x40C08040; // alpha 0x40

// One device setup and the colour it should leave on the target. setUp runs after the texture is
// unbound and just before the draw.
struct UntexturedCase {
    const char* name;
    std::function<void(IDirect3DDevice9*)> setUp;
    D3DCOLOR expected;

    friend void PrintTo(const UntexturedCase& test, std::ostream* out) { *out << test.name; }
};

// Source times alpha plus destination times one minus alpha. Over the black clear the second term
// is zero in the colour channels, so what remains is the source scaled by the alpha that reached
// the blender.
void BlendBySourceAlpha(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// kDiffuse over black by its own alpha: each channel times 0x40 / 255.
constexpr D3DCOLOR kFaded = 0xFF302010;

std::vector<UntexturedCase> Cases()
{
    // For kFaded, 0xC0 x 0x40 / 255 is about 48, or 0x30. Cases that leave blending off expect the
    // diffuse colour at full strength, 0xC08040.
    return {
        // The default stage 0: colour MODULATE(texture, current), alpha SELECTARG1(texture).
        {"DefaultStagesBlendByDiffuseAlpha", BlendBySourceAlpha, kFaded},
        {"AlphaTestReadsDiffuseAlpha",
         [](IDirect3DDevice9* device) {
             // Alpha 0x40 is not greater than 0x80, so the pixel is rejected and the clear colour
             // stays. An opaque alpha would pass and draw.
             device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
             device->SetRenderState(D3DRS_ALPHAREF, 0x80);
             device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         },
         kClear},
        {"AlphaTestPassesDiffuseAlpha",
         [](IDirect3DDevice9* device) {
             // The counterpart to the case above: 0x40 is greater than 0x20, so the pixel is kept.
             device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
             device->SetRenderState(D3DRS_ALPHAREF, 0x20);
             device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         },
         0xFFC08040},
        {"SelectTextureKeepsCurrentColour",
         [](IDirect3DDevice9* device) {
             device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             // The complement must not be applied to the current colour either, which would turn
             // 0xC08040 into 0x3F7FBF.
             device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
         },
         0xFFC08040},
        {"LaterStageKeepsCurrent",
         [](IDirect3DDevice9* device) {
             // Stage 0 replaces colour and alpha with the factor, and stage 1 must hand both on.
             // Blending then gives red 0xFF x 0x80 / 255 = 0x80. If stage 1 added an opaque black
             // texture instead, alpha would saturate and red would stay 0xFF.
             BlendBySourceAlpha(device);
             device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FF0000);
             device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
             device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
             device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
             device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
             device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
             device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
             device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_ADD);
             device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
             device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
         },
         0xFF800000},
        // A stage whose arguments do not read the texture is drawn as set.
        {"StageWithoutTextureArgumentsIsKept",
         [](IDirect3DDevice9* device) {
             // The sum is taken per channel without overflow: 0x20 + 0xC0 = 0xE0, 0x40 + 0x80 =
             // 0xC0 and 0x60 + 0x40 = 0xA0.
             device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF204060);
             device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
             device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
             device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
         },
         0xFFE0C0A0},
    };
}

class UntexturedStageTest : public RenderFixture, public ::testing::WithParamInterface<UntexturedCase> {};

TEST_P(UntexturedStageTest, StageReadsTheCurrentColour)
{
    const UntexturedCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    device->SetTexture(0, nullptr);
    // Setup comes after the clear and the unbinding, so the states of the case are the ones in
    // force for the draw.
    test.setUp(device);
    DrawScreenRect(0, 0, 8, 8, kDiffuse);
    const D3DCOLOR actual = Frame().At(4, 4);
    EXPECT_LE(TestSupport::ColorDistance(actual, test.expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << test.expected;
}

INSTANTIATE_TEST_SUITE_P(Stages, UntexturedStageTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UntexturedCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace RenderTest
