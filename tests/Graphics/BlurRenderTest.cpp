/*
 * Drives the glow and its brilliance selector on a test device that logs its calls and can be told
 * to fail them. The fixture opens a device scene and sets a small glow size; a test then makes a
 * glow, sets its parameters, calls BeginScene to send drawing into the glow's scene texture, and
 * Render to run the passes and return to the frame's own target. Results are read from getters,
 * the call log, the error log and the current render target. An armed failure hits a coming call,
 * so where it is armed decides which step breaks.
 */
#include "Engine/Graphics/BlurRender.h"

#include "BinaryFontTestImage.h"
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/BrillianceSelector.h"
#include "Engine/Graphics/CachedText.h"
#include "support/GraphicsTestDevice.h"

#include <memory>

using namespace GraphicsTest;

namespace {

class BlurRenderTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // The size is static and must be set before MakeGlow builds a glow. It outlives the test,
        // so TearDown sets 512 by 512.
        CBlurRender::SetGlowSize(64, 64);
        device->BeginScene();
    }
    void TearDown() override
    {
        // The glow holds device resources, so it goes while the device still exists.
        glow.reset();
        device->EndScene();
        CBlurRender::SetGlowSize(512, 512);
        DeviceLayerTest::TearDown();
    }

    CBlurRender& MakeGlow()
    {
        // The new glow is built before the old one is destroyed, so a second call has both alive
        // for a moment. References from an earlier call are invalid afterwards.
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
    // Copy k is shifted by k times the step offset, and its alpha runs from AlphaStart at the
    // outermost copy to the second parameter at the centre. With 0, 90, 3 steps and offset 3, copy
    // 2 gets shift 2 * 3 = 6 and alpha 90 - 2 * 30 = 30.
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
    // The outermost copy would have -20 and the centre 300; both are clamped to the byte range, as
    // is the blend alpha of 400.
    EXPECT_EQ(g.GetSmearCopy(2).alpha, 0u);
    EXPECT_EQ(g.GetSmearCopy(0).alpha, 255u);
    EXPECT_EQ(g.GetBlendAlpha(), 255u);
    g.SetParameters(90, 30, 3, 1, 10);
    EXPECT_EQ(g.GetSmearCopy(3).alpha, 90u);
    // From 90 down to 30 in three steps is 20 a step, so the copy next to the centre has 30 + 20 =
    // 50.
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
    // GetSurfaceLevel adds a reference. It is given back at once because the pointer is only
    // compared and the texture keeps the surface alive.
    g.GetSceneTexture()->GetSurfaceLevel(0, &scene);
    scene->Release();
    EXPECT_EQ(CurrentTarget(), scene);

    // Logging starts after BeginScene, so the count below covers Render alone: 18 draws.
    StartCallLog();
    ASSERT_EQ(g.Render(1, 1, 1, 1), S_OK);
    // Downsample, selection, 2 x 3 + 1 copies in each direction, scene and glow.
    EXPECT_EQ(Calls(D3D9Call::DrawPrimitiveUP), 1u + 1u + 7u + 7u + 2u);
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
    EXPECT_EQ(CurrentTarget(), backBuffer);
}

// The rectangle draws leave filtering to the application, which sets linear filters on
// every sampler at start and after a reset. Point-filtered text drawn earlier in the frame
// must not leave the glow blocky: every draw of the glow samples with the linear filters.
TEST_F(BlurRenderTest, EveryGlowDrawSamplesWithTheApplicationsFilter)
{
    for (const D3DSAMPLERSTATETYPE type : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER})
        manager->SetSamplerState(0, type, D3DTEXF_LINEAR);
    BinaryFont font;
    const auto image = FontImages::MakeFontImage(FontImages::AvFontLayout());
    ASSERT_TRUE(font.Load(image.data(), image.size()));
    auto text = std::make_unique<CachedText>();
    text->SetFont(&font);
    text->DisableLinearFiltering();
    text->AddText("AV", 0.0f, 0.0f, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);

    CBlurRender& g = MakeGlow();
    g.SetParameters(0, 90, 3, 3, 250);
    ASSERT_EQ(g.BeginScene(), D3D_OK);
    StartCallLog();
    // The text is drawn between BeginScene and Render, so its point filters are the current ones
    // when the glow's first pass starts.
    text->Draw();
    ASSERT_EQ(g.Render(1, 1, 1, 1), S_OK);

    // Replays sampler 0's filters through the log; the text's draw is the first one.
    DWORD filters[2] = {D3DTEXF_LINEAR, D3DTEXF_LINEAR};
    size_t draws = 0;
    for (const auto& record : Hooks().CallLog()) {
        // The arguments are sampler, state type and value. The linear filters were set before
        // logging began and are absent from the log, which is why the replay starts out linear.
        if (record.call == D3D9Call::SetSamplerState && record.args[0] == 0 &&
            (record.args[1] == D3DSAMP_MAGFILTER || record.args[1] == D3DSAMP_MINFILTER))
            filters[record.args[1] == D3DSAMP_MAGFILTER ? 0 : 1] = static_cast<DWORD>(record.args[2]);
        // Both kinds of draw count: the text uses the indexed call, the glow the UP call.
        if (record.call != D3D9Call::DrawPrimitiveUP && record.call != D3D9Call::DrawIndexedPrimitive)
            continue;
        // The increment happens here, so the messages below number the draws from one.
        const DWORD expected = draws++ == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        EXPECT_EQ(filters[0], expected) << "draw " << draws;
        EXPECT_EQ(filters[1], expected) << "draw " << draws;
    }
    // Without this count the loop would also pass on a log with no draws: 1 for the text and 18
    // for the glow.
    EXPECT_EQ(draws, 1u + 1u + 1u + 7u + 7u + 2u) << "the text and the glow's draws";
    text.reset(); // its ranges go before the buffer managers
}

TEST_F(BlurRenderTest, GlowFormatIsTheFirstTheAdapterRendersTo)
{
    EXPECT_EQ(MakeGlow().GetGlowFormat(), D3DFMT_X8R8G8B8);
    // One refused check makes the next glow pass over X8R8G8B8 and take the second candidate.
    Hooks().FailNext(D3D9Call::CheckDeviceFormat, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(MakeGlow().GetGlowFormat(), D3DFMT_A8R8G8B8);

    // None of the four: the frame's own format.
    Hooks().EnableCallLog();
    Hooks().FailNext(D3D9Call::CheckDeviceFormat, D3DERR_NOTAVAILABLE, 4);
    Hooks().ClearCallLog();
    EXPECT_EQ(MakeGlow().GetGlowFormat(), params.BackBufferFormat);
    // Exactly four checks show that the list was tried to its end before the fallback.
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
    // Each channel is stored as the colour less 0.5, not below zero. Red gives 0.5 - 0.5 = 0,
    // green 0.2 * 255 = 51 with one unit left for rounding, and blue would be -0.3 and becomes 0.
    EXPECT_EQ((value >> 16) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>((value >> 8) & 0xFF), 51, 1);
    EXPECT_EQ(value & 0xFF, 0u);
}

TEST_F(BlurRenderTest, FailedTextureCreationLeavesTheFrameAlone)
{
    IDirect3DSurface9* backBuffer = CurrentTarget();
    // Armed before the glow is built, so its construction meets the failure. One missing texture
    // makes the whole glow unusable.
    Hooks().FailNext(D3D9Call::CreateTexture, E_OUTOFMEMORY);
    CBlurRender& g = MakeGlow();
    EXPECT_FALSE(g.IsUsable());
    EXPECT_NE(NewLogText().find("Error in src/Graphics/BlurRender.cpp, line "), std::string::npos)
        << NewLogText();
    EXPECT_EQ(g.BeginScene(), E_FAIL);
    // The refused BeginScene must not have switched targets, or the frame would be drawn somewhere
    // it is never shown from.
    EXPECT_EQ(CurrentTarget(), backBuffer);
    EXPECT_EQ(g.Render(1, 1, 1, 1), E_FAIL);
}

TEST_F(BlurRenderTest, AFailedSwitchDuringTheFrameEndsTheGlow)
{
    CBlurRender& g = MakeGlow();
    ASSERT_EQ(g.BeginScene(), D3D_OK);
    // Armed after BeginScene has made its own switch, so the first switch inside Render is the one
    // that fails.
    Hooks().FailNext(D3D9Call::SetRenderTarget, D3DERR_INVALIDCALL);
    EXPECT_EQ(g.Render(1, 1, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_NE(NewLogText().find("Error in src/Graphics/BlurRender"), std::string::npos);
    EXPECT_FALSE(g.IsUsable());
    EXPECT_EQ(g.BeginScene(), E_FAIL);
}

// Adds nothing to the fixture; it gives the selector's tests a suite of their own and
// FourStageSelectorTest a base.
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
    // No failure is armed for this call. E_FAIL instead of the device's error shows that the
    // selector remembers the earlier failure.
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
    // The second answer comes from the stored result, so the device sees a single ValidateDevice
    // call.
    EXPECT_TRUE(selector.CanValidate());
    EXPECT_EQ(Calls(D3D9Call::ValidateDevice), 1u);
}

// Eight stages are more than this device blends.
class FourStageSelectorTest : public BrillianceSelectorTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        // Four stages are fewer than the selection's eight, so CanValidate has to answer false.
        config.adapters[0].caps.MaxTextureBlendStages = 4;
    }
};

TEST_F(FourStageSelectorTest, TheSelectionDoesNotValidate)
{
    EXPECT_FALSE(MakeGlow().GetSelector()->CanValidate());
}

} // namespace
