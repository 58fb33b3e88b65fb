/*
 * Renders a texture mixer on the fixture's Direct3D 9 device and checks which technique it settles
 * on, how often it draws and what it leaves behind on the device. The fixture supplies two source
 * textures, a render target and an open scene; a test builds a mixer on them, renders and reads
 * the call log. The log has to be restarted just before the calls to be counted. A derived fixture
 * limits the device to one blend stage, so that techniques get refused and the mixer has to fall
 * back or fail.
 */
#include "Engine/Graphics/TextureMixer.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/TestClock.h"
#include "support/GraphicsTestDevice.h"

#include <memory>

using namespace GraphicsTest;

namespace {

class TextureMixerTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // An ASSERT that fails here ends SetUp early and leaves the remaining pointers null, which
        // is why TearDown tests each one before releasing it.
        for (IDirect3DTexture9** texture : {&texture1, &texture2})
            ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture, nullptr),
                      D3D_OK);
        // Direct3D 9 accepts render targets only in the default pool, unlike the managed source
        // textures above.
        ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &target, nullptr),
                  D3D_OK);
        // Direct3D 9 draws only between BeginScene and EndScene, so the scene stays open for the
        // whole test body.
        device->BeginScene();
    }
    void TearDown() override
    {
        device->EndScene();
        for (IDirect3DTexture9* texture : {texture1, texture2, target})
            if (texture != nullptr)
                texture->Release();
        DeviceLayerTest::TearDown();
    }

    // Renders once with the call log on; the number of quad draws.
    size_t DrawsOfOneRender(TextureMixer& mixer, HRESULT expected = S_OK)
    {
        // Restarting the log here limits the count to this one render. It keeps running
        // afterwards, so a caller can still count other calls of the same frame.
        StartCallLog();
        EXPECT_EQ(mixer.Render(device), expected);
        EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
        return Calls(D3D9Call::DrawIndexedPrimitiveUP);
    }

    IDirect3DTexture9* texture1 = nullptr;
    IDirect3DTexture9* texture2 = nullptr;
    IDirect3DTexture9* target = nullptr;
};

TEST_F(TextureMixerTest, MixModesChooseTheirTechniques)
{
    const struct {
        unsigned mode;
        int technique;
        // Mode 2 is the one that needs two draws, and mode 7 ends in the same technique as mode 0.
        size_t draws;
    } cases[] = {{0, 1, 1}, {1, 4, 1}, {2, 5, 2}, {7, 1, 1}};
    for (const auto& c : cases) {
        // Each mode gets a fresh mixer, because a technique once chosen is kept for later frames.
        TextureMixer mixer(texture1, texture2, target);
        mixer.SetMixMode(c.mode);
        EXPECT_EQ(DrawsOfOneRender(mixer), c.draws) << c.mode;
        EXPECT_EQ(mixer.GetTechnique(), c.technique) << c.mode;
        // Chosen once: the next frame asks the device nothing.
        StartCallLog();
        mixer.Render(device);
        EXPECT_EQ(Calls(D3D9Call::ValidateDevice), 0u) << c.mode;
    }
}

TEST_F(TextureMixerTest, WithoutTextureTwoNothingIsValidated)
{
    // With texture 2 null, mode 2 still reports technique 5 but draws one quad where the full pair
    // takes two.
    TextureMixer mixer(texture1, nullptr, target);
    mixer.SetMixMode(2);
    EXPECT_EQ(DrawsOfOneRender(mixer), 1u);
    EXPECT_EQ(Calls(D3D9Call::ValidateDevice), 0u);
    EXPECT_EQ(mixer.GetTechnique(), 5);
}

TEST_F(TextureMixerTest, NothingIsDrawnBeforeATargetIsSet)
{
    TextureMixer mixer(texture1, texture2, nullptr);
    EXPECT_EQ(DrawsOfOneRender(mixer, E_FAIL), 0u);
    EXPECT_EQ(mixer.SetTarget(target), 4);
    EXPECT_EQ(DrawsOfOneRender(mixer), 1u);
    // Vertex 2 lies at the target's width, 32, so the quad was sized by SetTarget and not by the
    // null target of the constructor.
    EXPECT_EQ(mixer.GetVertices()[2].x, 32.0f);
}

TEST_F(TextureMixerTest, TheDevicesTargetAndViewportArePutBack)
{
    // GetRenderTarget adds a reference to the surface it returns, hence the two Release calls at
    // the end.
    IDirect3DSurface9* before = nullptr;
    device->GetRenderTarget(0, &before);
    D3DVIEWPORT9 viewportBefore{};
    device->GetViewport(&viewportBefore);
    TextureMixer mixer(texture1, texture2, target);
    ASSERT_EQ(mixer.Render(device), S_OK);
    IDirect3DSurface9* after = nullptr;
    device->GetRenderTarget(0, &after);
    EXPECT_EQ(after, before);
    D3DVIEWPORT9 viewportAfter{};
    device->GetViewport(&viewportAfter);
    EXPECT_EQ(viewportAfter.Width, viewportBefore.Width);
    before->Release();
    after->Release();
}

TEST_F(TextureMixerTest, AFailedSwitchIsLoggedAndTheTargetPutBack)
{
    IDirect3DSurface9* before = nullptr;
    device->GetRenderTarget(0, &before);
    before->Release(); // compared only
    TextureMixer mixer(texture1, texture2, target);
    StartCallLog();
    // The hook fails a single SetViewport call, so it is set right before the render it should
    // hit, and the last render of the test succeeds again.
    Hooks().FailNext(D3D9Call::SetViewport, D3DERR_INVALIDCALL);
    EXPECT_EQ(mixer.Render(device), E_FAIL);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitiveUP), 0u);
    // The search text stops before the line number, so edits to the mixer's source do not break
    // the test.
    EXPECT_NE(NewLogText().find("Error in src/Graphics/TextureMixer.cpp, line "), std::string::npos)
        << NewLogText();
    IDirect3DSurface9* after = nullptr;
    device->GetRenderTarget(0, &after);
    after->Release();
    EXPECT_EQ(after, before);
    // The technique was chosen: the next frame draws.
    EXPECT_EQ(mixer.Render(device), S_OK);
}

TEST_F(TextureMixerTest, CoordinatesWrapBackOnceTheyPassFive)
{
    Platform::TestClock::Scope clock;
    TextureMixer mixer(texture1, nullptr, target);
    mixer.SetMoveSpeed1(D3DXVECTOR2(0.04f, 0.04f));
    // The two updates enclose the sleep, making the frame time 25 s; at a speed of 0.04 each
    // render then moves texture 1 by 0.04 * 25 = 1.
    GetGlobalTimer()->Update();
    Sleep(25000); // a frame of 25 s: one unit a frame
    GetGlobalTimer()->Update();
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_EQ(mixer.Render(device), S_OK);
    // The right edge starts at 1 and the left at 0, so five steps give 6 and 5, not yet wrapped. A
    // sixth would give 7 and 6, but both come out 5 lower, at 2 and 1.
    EXPECT_NEAR(mixer.GetVertices()[1].tu1, 6.0f, 1e-4);
    EXPECT_NEAR(mixer.GetVertices()[0].tu1, 5.0f, 1e-4);
    ASSERT_EQ(mixer.Render(device), S_OK);
    EXPECT_NEAR(mixer.GetVertices()[1].tu1, 2.0f, 1e-4);
    EXPECT_NEAR(mixer.GetVertices()[0].tu1, 1.0f, 1e-4);
    EXPECT_NEAR(mixer.GetVertices()[3].tv1, 2.0f, 1e-4);
    // Texture 2 does not move.
    EXPECT_EQ(mixer.GetVertices()[1].tu2, 1.0f);
}

// One blend stage: technique 1 needs two and is refused; technique 2 draws in two passes.
class OneStageMixerTest : public TextureMixerTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.adapters[0].caps.MaxTextureBlendStages = 1;
    }
};

TEST_F(OneStageMixerTest, TechniqueOneRefusedTechniqueTwoDrawsTwice)
{
    TextureMixer mixer(texture1, texture2, target);
    // No mode is set: the mixer tries technique 1 first, logs the refusal and falls back to
    // technique 2 within the same render.
    EXPECT_EQ(DrawsOfOneRender(mixer), 2u);
    EXPECT_EQ(mixer.GetTechnique(), 2);
    EXPECT_NE(
        NewLogText().find("TextureMixer: ValidateDevice on tech 1 failed(Error: D3DERR_TOOMANYOPERATIONS)\n"),
        std::string::npos)
        << NewLogText();
}

TEST_F(OneStageMixerTest, ARefusedModeIsTriedAndLoggedAgainEachFrame)
{
    TextureMixer mixer(texture1, texture2, target);
    mixer.SetMixMode(1);
    const std::string message =
        "TextureMixer: ValidateDevice on tech 4 failed(Error: D3DERR_TOOMANYOPERATIONS)\n";
    // Mode 1 ends in E_FAIL here instead of a fallback, and the refusal is not remembered, so the
    // second render validates again.
    EXPECT_EQ(DrawsOfOneRender(mixer, E_FAIL), 0u);
    EXPECT_EQ(DrawsOfOneRender(mixer, E_FAIL), 0u);
    // The log is read once after both renders, so that both messages stand in one string and the
    // second search can start behind the first hit.
    const std::string log = NewLogText();
    const size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(message, first + 1), std::string::npos) << log;
}

} // namespace
