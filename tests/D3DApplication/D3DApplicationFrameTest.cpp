// One frame: the device check, the fade-in, the frame statistics, and the copy of
// the main head to the other heads.
#include "StartupTestSupport.h"

#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Engine/Graphics/RenderToTexture.h"

#include <string>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::Monitor;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;
using Platform::D3D9Call;

// Both overrides stand in for the real work and report success, so a test can tell from two
// counters whether RenderFrame chose to reset the device, to render, or to do neither.
class FrameApp : public StartupApp {
public:
    HRESULT ResetDevice() override
    {
        ++resets;
        return 0;
    }
    HRESULT Render() override
    {
        ++renders;
        return 0;
    }
    int resets = 0;
    int renders = 0;
};

class FrameTest : public StartupFixture {
protected:
    // The reference stays valid after the move because only ownership passes to the fixture. The
    // call log is emptied after Create, so the tests see the calls of their own frames and none
    // from the start-up.
    FrameApp& StartedApp()
    {
        auto created = std::make_unique<FrameApp>();
        FrameApp& result = *created;
        app = std::move(created);
        EXPECT_EQ(result.Create(nullptr), 0);
        Platform::GetD3D9TestHooks().EnableCallLog();
        Platform::GetD3D9TestHooks().ClearCallLog();
        return result;
    }

    Platform::TestClock::Scope clock{1000};
};

TEST_F(FrameTest, ALostDeviceSkipsTheFrameAndAResetableOneIsReset)
{
    FrameApp& application = StartedApp();
    application.m_fFadeLevel = 1.0f;
    // One simulated loss covers two frames: the first RenderFrame finds the device lost, and the
    // second finds it ready for a reset with no further step by the test.
    Platform::SimulateDeviceLoss(application.m_pd3dDevice, 1);
    const auto before = Platform::TestClock::Elapsed();
    EXPECT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(Platform::TestClock::Elapsed() - before, std::chrono::milliseconds(100))
        << "lost: a 100 ms pause";
    EXPECT_EQ(application.renders, 0);
    EXPECT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(application.resets, 1) << "not reset: the subclass resets";
    EXPECT_EQ(application.renders, 0);

    // ResetDevice in FrameApp only counts, so the device itself still waits for its reset. The
    // test performs it here, or the later frames would end in the reset branch again.
    Platform::AllowDeviceReset(application.m_pd3dDevice);
    application.m_pd3dDevice->Reset(&application.m_d3dpp);
    // An error other than the two device-loss codes is handed back to the caller, whereas a lost
    // device gave 0. The failure is used up by one check, so the frame after it renders.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::TestCooperativeLevel, E_FAIL);
    LogWatch log;
    EXPECT_EQ(application.RenderFrame(), E_FAIL);
    EXPECT_NE(log.NewText().find("TestCooperativeLevel FAILED: E_FAIL\n"), std::string::npos);
    EXPECT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(application.renders, 1);
    // Four calls of RenderFrame were made; the lost, the reset and the failed one are not counted.
    EXPECT_EQ(application.m_dwFramesRendered, 1u);
}

TEST_F(FrameTest, WithoutALoadingPictureTheFrameFadesInFromBlack)
{
    FrameApp& application = StartedApp();
    application.m_fFadeLevel = 0.5f;
    ASSERT_EQ(application.RenderFrame(), 0);
    EXPECT_FLOAT_EQ(application.m_FadeColor[3], 0.5f);
    bool quadDrawn = false;
    // In DrawIndexedPrimitiveUP argument 0 is the primitive type, 2 the vertex count and 3 the
    // primitive count. Four vertices in two triangles make the fade quad.
    for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog())
        if (record.call == D3D9Call::DrawIndexedPrimitiveUP)
            quadDrawn = record.args[0] == D3DPT_TRIANGLELIST && record.args[2] == 4 && record.args[3] == 2;
    EXPECT_TRUE(quadDrawn);
    EXPECT_EQ(CDeviceManager::GetInstance()->GetRenderState(D3DRS_ALPHABLENDENABLE), FALSE)
        << "the quad's states are put back";
}

TEST_F(FrameTest, TheLoadingPictureGoesOnceTheSceneIsAlmostFullyVisible)
{
    FrameApp& application = StartedApp();
    application.m_pLoadingPicture = std::make_unique<CRenderToTexture>();
    application.m_fFadeLevel = 254.0f / 255.0f;
    LogWatch log;
    ASSERT_EQ(application.RenderFrame(), 0);
    // The second frame runs without the picture and must not report the deletion again. That is
    // why the first and the last place of the log line are compared below.
    ASSERT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(application.m_pLoadingPicture, nullptr);
    const std::string text = log.NewText();
    EXPECT_NE(text.find("Deleting splash screen\n"), std::string::npos);
    EXPECT_EQ(text.find("Deleting splash screen\n"), text.rfind("Deleting splash screen\n")) << "once";
}

TEST_F(FrameTest, FramesPerSecondChangeAtMostOnceASecond)
{
    FrameApp& application = StartedApp();
    application.m_fFadeLevel = 1.0f;
    // Counted from the first frame, these ten frames fall at 0 to 450 ms, so no full second has
    // been measured.
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_EQ(application.RenderFrame(), 0);
        Platform::TestClock::Advance(50);
    }
    EXPECT_EQ(application.m_fFPS, 0.0f) << "not yet a second";
    // These frames fall at 500 to 1050 ms and cross the one-second mark. About 20 frames in one
    // second give 20; the tolerance of 1 covers a frame more or less at the boundary.
    for (int frame = 0; frame < 12; ++frame) {
        ASSERT_EQ(application.RenderFrame(), 0);
        Platform::TestClock::Advance(50);
    }
    EXPECT_NEAR(application.m_fFPS, 20.0f, 1.0f);
    const float measured = application.m_fFPS;
    // The next frame comes at 1600 ms, less than a second after the last measurement, so even a
    // gap of 500 ms leaves the figure as it was.
    Platform::TestClock::Advance(500);
    ASSERT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(application.m_fFPS, measured) << "within the second nothing changes";
}

TEST(CropToDestinationShapeTest, TheMainHeadIsCroppedToTheOtherHeadsShape)
{
    struct Case {
        UINT ws, hs, wd, hd;
        RECT expected;
    };
    // The first target has the ratio 1.25, so 1080 lines keep 1350 columns and (1920 - 1350) / 2 =
    // 285 go on the left. The second keeps 1280 * 1080 / 1920 = 720 lines and cuts 152 at the top.
    // Equal shapes keep the full picture.
    for (const Case& c :
         {Case{1920, 1080, 1280, 1024, {285, 0, 1635, 1080}},
          Case{1280, 1024, 1920, 1080, {0, 152, 1280, 872}}, Case{1280, 720, 1280, 720, {0, 0, 1280, 720}}}) {
        D3DSURFACE_DESC source{};
        source.Width = c.ws;
        source.Height = c.hs;
        D3DSURFACE_DESC destination{};
        destination.Width = c.wd;
        destination.Height = c.hd;
        const RECT rect = CropToDestinationShape(source, destination);
        EXPECT_EQ(rect.left, c.expected.left) << c.ws << "x" << c.hs << " to " << c.wd << "x" << c.hd;
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
}

TEST_F(FrameTest, AdditionalSwapChainsAreCopiedToAndPresentedEachFrame)
{
    UseMonitors({Monitor(0, 60, 640, 360), Monitor(640, 60, 320, 256)});
    // Both adapters are described as heads of one group of two, with the ordinals 0 and 1.
    for (UINT i = 0; i < 2; ++i) {
        Config().adapters[i].caps.AdapterOrdinalInGroup = i;
        Config().adapters[i].caps.NumberOfAdaptersInGroup = 2;
    }
    // The first CreateDevice inside Create fails, yet Create succeeds and ends with one additional
    // swap chain for the second head. The failure must be queued before Create runs.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE);
    // StartedApp can't be used here, because the multi-head and full-screen settings have to be in
    // place before Create.
    auto created = std::make_unique<FrameApp>();
    FrameApp& application = *created;
    app = std::move(created);
    application.m_bMultiHead = TRUE;
    application.windowed = FALSE;
    ASSERT_EQ(application.Create(nullptr), 0);
    ASSERT_EQ(application.m_wNumAdditionalSwapChains, 1);
    Platform::GetD3D9TestHooks().EnableCallLog();
    Platform::GetD3D9TestHooks().ClearCallLog();
    EXPECT_EQ(application.PresentFrame(), 0);
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::StretchRect), 1u);
    EXPECT_EQ(Platform::GetD3D9TestHooks().CountCalls(D3D9Call::Present), 2u) << "the chain, then the device";
    application.FinalCleanup();
    EXPECT_EQ(application.m_wNumAdditionalSwapChains, 0) << "the chains go with the device";
    EXPECT_EQ(application.m_pAdditionalSwapChains[0].Get(), nullptr);
}

} // namespace
