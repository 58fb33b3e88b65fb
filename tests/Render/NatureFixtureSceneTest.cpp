// The glow and the random blur over the fixture scene of tests/data/nature/glow.json.
#include "Engine/Graphics/RandomBlur.h"
#include "NatureSceneFixture.h"
#include "Platform/Win32/Random.h"

using namespace NatureRenderTest;

namespace {

// Two golden-image tests draw the scene that the fixture loads, one through the glow and one into
// a texture that the random blur then reads. Both end the open scene before reading pixels back
// for the comparison. The glow size is static state, and the fixture's TearDown sets it back to
// 512 x 512.
class NatureFixtureSceneTest : public NatureSceneFixture {};

TEST_F(NatureFixtureSceneTest, GlowOverTheFixture)
{
    ASSERT_NE(scene->GetCurrentCamera(), nullptr);
    DrawScene();
    device->EndScene();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The reference is the scene without glow, read before the glow touches the device.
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
    DrawScene();
    ASSERT_EQ(glow.Render(1, 1, 1, 1), S_OK);
    const TestSupport::Image frame = Frame();

    // Two pixels near the bottom corners must match the plain frame within 2 per channel, so the
    // glow may not spill over the whole picture.
    for (const auto& [x, y] : {std::pair{5u, 115u}, std::pair{150u, 110u}})
        EXPECT_LE(LargestDifference(frame, plain, x, y), 2) << x << ", " << y;
    EXPECT_TRUE(TestSupport::MatchesGolden(frame, "GlowOverTheFixtureScene"));
}

TEST_F(NatureFixtureSceneTest, FrameTextureBlurredAtThirty)
{
    // The frame drawn into a texture of its size, as the water's reflection is.
    IDirect3DTexture9* frame = MakeTarget(kWidth, kHeight);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* surface = nullptr;
    device->GetRenderTarget(0, &back);
    frame->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    DrawScene();
    // The back buffer returns as target before the blur reads the texture, since a texture cannot
    // be sampled while it is being rendered to.
    device->SetRenderTarget(0, back);
    surface->Release();
    back->Release();

    // A fixed seed makes the random blur repeatable, which the golden image needs.
    crt::srand(1);
    CRandomBlur blur(device, frame, 0, 0, 0, false);
    blur.SetTotalBlur(30);
    IDirect3DTexture9* result = blur.Render();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result, frame);
    device->EndScene();
    EXPECT_TRUE(TestSupport::MatchesGolden(ReadTexture(result), "RandomBlurScene"));
}

} // namespace
