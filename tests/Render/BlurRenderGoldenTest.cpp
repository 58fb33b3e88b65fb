// The brilliance glow and its selector on the gl backend.
#include "Engine/Graphics/BlurRender.h"

#include "Engine/Graphics/BrillianceSelector.h"
#include "NatureFixture.h"

using namespace NatureRenderTest;

namespace {

class BlurRenderGoldenTest : public NatureFixture {
protected:
    void TearDown() override
    {
        CBlurRender::SetGlowSize(512, 512);
        NatureFixture::TearDown();
    }
};

TEST_F(BlurRenderGoldenTest, GlowAroundTheWhiteQuadOnly)
{
    IDirect3DTexture9* map = GroundMap();
    // The same frame without the glow, for the pixels out of the smear's reach.
    DrawFixture(map);
    device->EndScene();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const TestSupport::Image plain = TestSupport::ReadSurface(device, back);
    back->Release();
    device->BeginScene();

    CBlurRender::SetGlowSize(64, 64);
    CBlurRender glow(device);
    ASSERT_TRUE(glow.IsUsable());
    glow.SetParameters(0, 90, 3, 3, 250);
    const float add[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float subtract[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glow.SetBrillianceColors(add, subtract);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(glow.BeginScene(), D3D_OK);
    DrawFixture(map);
    ASSERT_EQ(glow.Render(1, 1, 1, 1), S_OK);
    const TestSupport::Image frame = Frame();

    // Near the ground's lower corners the glow never reaches.
    for (const auto& [x, y] : {std::pair{5u, 115u}, std::pair{150u, 110u}})
        EXPECT_LE(LargestDifference(frame, plain, x, y), 2) << x << ", " << y;
    EXPECT_TRUE(TestSupport::MatchesGolden(frame, "GlowFixture"));
}

TEST_F(BlurRenderGoldenTest, SelectorKeepsTheBrightHalfAndDropsTheDark)
{
    IDirect3DTexture9* source = MakeTexture(64, 64, [](UINT x, UINT) {
        return x < 32 ? D3DCOLOR{0xFFE6E6E6} : D3DCOLOR{0xFF333333}; // 0.9 and 0.2
    });
    IDirect3DTexture9* target = MakeTarget(64, 64);
    CBrillianceSelector selector(device, source, target);
    const float add[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float subtract[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    selector.SetColors(add, subtract);
    ASSERT_TRUE(selector.CanValidate());
    ASSERT_EQ(selector.Render(), S_OK);
    const TestSupport::Image selected = ReadTexture(target);
    for (UINT y : {4u, 40u}) {
        EXPECT_LE(TestSupport::ColorDistance(selected.At(10, y), 0xFFE6E6E6), 2)
            << std::hex << selected.At(10, y);
        EXPECT_LE(TestSupport::ColorDistance(selected.At(50, y), 0xFF000000), 2)
            << std::hex << selected.At(50, y);
    }
}

} // namespace
