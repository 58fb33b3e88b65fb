#include "Engine/Graphics/BlurRender.h"

#include "Engine/Graphics/BrillianceSelector.h"
#include "GraphicsTestDevice.h"

#include <memory>

using namespace GraphicsTest;

namespace {

class BlurRenderTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        CBlurRender::SetGlowSize(64, 64);
        device->BeginScene();
    }
    void TearDown() override
    {
        glow.reset();
        device->EndScene();
        CBlurRender::SetGlowSize(512, 512);
        DeviceLayerTest::TearDown();
    }

    CBlurRender& MakeGlow()
    {
        glow = std::make_unique<CBlurRender>(device);
        return *glow;
    }

    IDirect3DSurface9* CurrentTarget()
    {
        IDirect3DSurface9* surface = nullptr;
        device->GetRenderTarget(0, &surface);
        surface->Release(); // compared only; the device still holds it
        return surface;
    }

    std::unique_ptr<CBlurRender> glow;
};

TEST_F(BlurRenderTest, SmearCopiesOfTheApplicationsParameters)
{
    CBlurRender& g = MakeGlow();
    g.SetParameters(0, 90, 3, 3, 250);
    const struct {
        int k;
        int shift;
        DWORD alpha;
    } copies[] = {{3, 9, 0}, {2, 6, 30}, {1, 3, 60}, {0, 0, 90}};
    for (const auto& c : copies) {
        EXPECT_EQ(g.GetSmearCopy(c.k).shift, c.shift) << c.k;
        EXPECT_EQ(g.GetSmearCopy(c.k).alpha, c.alpha) << c.k;
    }
    EXPECT_EQ(g.GetBlendAlpha(), 250u);
}

TEST_F(BlurRenderTest, StepsAndAlphasFromTuningAreKeptInRange)
{
    CBlurRender& g = MakeGlow();
    // No steps acts as one pair at the step offset with AlphaStart.
    g.SetParameters(10, 40, 0, 4, 100);
    EXPECT_EQ(g.GetNumSteps(), 1);
    EXPECT_EQ(g.GetSmearCopy(1).shift, 4);
    EXPECT_EQ(g.GetSmearCopy(1).alpha, 10u);
    // Alphas go into a byte of the texture factor; falling alphas stay falling.
    g.SetParameters(-20, 300, 2, 1, 400);
    EXPECT_EQ(g.GetSmearCopy(2).alpha, 0u);
    EXPECT_EQ(g.GetSmearCopy(0).alpha, 255u);
    EXPECT_EQ(g.GetBlendAlpha(), 255u);
    g.SetParameters(90, 30, 3, 1, 10);
    EXPECT_EQ(g.GetSmearCopy(3).alpha, 90u);
    EXPECT_EQ(g.GetSmearCopy(1).alpha, 50u);
    EXPECT_EQ(g.GetSmearCopy(0).alpha, 30u);
}

TEST_F(BlurRenderTest, AFrameDrawsEachPassAndEndsOnTheFramesTarget)
{
    IDirect3DSurface9* backBuffer = CurrentTarget();
    CBlurRender& g = MakeGlow();
    g.SetParameters(0, 90, 3, 3, 250);
    ASSERT_EQ(g.BeginScene(), D3D_OK);
    IDirect3DSurface9* scene = nullptr;
    g.GetSceneTexture()->GetSurfaceLevel(0, &scene);
    scene->Release();
    EXPECT_EQ(CurrentTarget(), scene);

    StartCallLog();
    ASSERT_EQ(g.Render(1, 1, 1, 1), S_OK);
    // Downsample, selection, 2 x 3 + 1 copies in each direction, scene and glow.
    EXPECT_EQ(Calls(D3D9Call::DrawPrimitiveUP), 1u + 1u + 7u + 7u + 2u);
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
    EXPECT_EQ(CurrentTarget(), backBuffer);
}

TEST_F(BlurRenderTest, GlowFormatIsTheFirstTheAdapterRendersTo)
{
    EXPECT_EQ(MakeGlow().GetGlowFormat(), D3DFMT_X8R8G8B8);
    Hooks().FailNext(D3D9Call::CheckDeviceFormat, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(MakeGlow().GetGlowFormat(), D3DFMT_A8R8G8B8);

    // None of the four: the frame's own format.
    Hooks().EnableCallLog();
    Hooks().FailNext(D3D9Call::CheckDeviceFormat, D3DERR_NOTAVAILABLE, 4);
    Hooks().ClearCallLog();
    EXPECT_EQ(MakeGlow().GetGlowFormat(), params.BackBufferFormat);
    EXPECT_EQ(Calls(D3D9Call::CheckDeviceFormat), 4u);
}

TEST_F(BlurRenderTest, SubtractColourIsStoredLessHalf)
{
    CBlurRender& g = MakeGlow();
    const float add[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float subtract[4] = {0.5f, 0.7f, 0.2f, 1.0f};
    g.SetBrillianceColors(add, subtract);
    IDirect3DTexture9* texel = g.GetSelector()->GetSubtractTexture();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texel->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const DWORD value = *static_cast<const DWORD*>(locked.pBits);
    texel->UnlockRect(0);
    EXPECT_EQ((value >> 16) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>((value >> 8) & 0xFF), 51, 1);
    EXPECT_EQ(value & 0xFF, 0u);
}

TEST_F(BlurRenderTest, FailedTextureCreationLeavesTheFrameAlone)
{
    IDirect3DSurface9* backBuffer = CurrentTarget();
    Hooks().FailNext(D3D9Call::CreateTexture, E_OUTOFMEMORY);
    CBlurRender& g = MakeGlow();
    EXPECT_FALSE(g.IsUsable());
    EXPECT_NE(NewLogText().find("Error in src/Graphics/BlurRender.cpp, line "), std::string::npos)
        << NewLogText();
    EXPECT_EQ(g.BeginScene(), E_FAIL);
    EXPECT_EQ(CurrentTarget(), backBuffer);
    EXPECT_EQ(g.Render(1, 1, 1, 1), E_FAIL);
}

TEST_F(BlurRenderTest, AFailedSwitchDuringTheFrameEndsTheGlow)
{
    CBlurRender& g = MakeGlow();
    ASSERT_EQ(g.BeginScene(), D3D_OK);
    Hooks().FailNext(D3D9Call::SetRenderTarget, D3DERR_INVALIDCALL);
    EXPECT_EQ(g.Render(1, 1, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_NE(NewLogText().find("Error in src/Graphics/BlurRender"), std::string::npos);
    EXPECT_FALSE(g.IsUsable());
    EXPECT_EQ(g.BeginScene(), E_FAIL);
}

class BrillianceSelectorTest : public BlurRenderTest {};

TEST_F(BrillianceSelectorTest, AFailedSwitchIsLoggedAndEndsTheSelector)
{
    CBlurRender& g = MakeGlow();
    CBrillianceSelector& selector = *g.GetSelector();
    Hooks().FailNext(D3D9Call::SetRenderTarget, D3DERR_INVALIDCALL);
    EXPECT_EQ(selector.Render(), D3DERR_INVALIDCALL);
    EXPECT_NE(
        NewLogText().find("Failed to set render target in CBrillianceSelector::Render: D3DERR_INVALIDCALL\n"),
        std::string::npos)
        << NewLogText();
    EXPECT_EQ(selector.Render(), E_FAIL);
    // The glow goes on without a fresh selection.
    ASSERT_EQ(g.BeginScene(), D3D_OK);
    EXPECT_EQ(g.Render(1, 1, 1, 1), S_OK);
}

TEST_F(BrillianceSelectorTest, CanValidateAsksTheDeviceOnce)
{
    CBrillianceSelector& selector = *MakeGlow().GetSelector();
    StartCallLog();
    EXPECT_TRUE(selector.CanValidate());
    EXPECT_TRUE(selector.CanValidate());
    EXPECT_EQ(Calls(D3D9Call::ValidateDevice), 1u);
}

// Eight stages are more than this device blends.
class FourStageSelectorTest : public BrillianceSelectorTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.adapters[0].caps.MaxTextureBlendStages = 4;
    }
};

TEST_F(FourStageSelectorTest, TheSelectionDoesNotValidate)
{
    EXPECT_FALSE(MakeGlow().GetSelector()->CanValidate());
}

} // namespace
