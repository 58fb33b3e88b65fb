// The scene application's frame: the fade-in and the scene's update and draw.
#include "SceneSetUpFixture.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using AppTest::SceneSetUpFixture;
using Platform::D3D9Call;

// Runs the application's frame on a prepared scene and checks the fade level, the states that
// reach the device and the camera in use. The tuning has to be filled before InitScene, so both
// fixtures do that first. FrameMove is tested with the run timer held at chosen times, while
// RenderFrame draws one whole frame whose device calls can be logged. The second fixture moves the
// camera tour by hand on the debug frame timer, to tell the tour's own fade from the fade-in at
// the start.
class GlimmWyldraAppFrameTest : public SceneSetUpFixture {
protected:
    void SetUp() override
    {
        SceneSetUpFixture::SetUp();
        UseBuiltInTuning(CGlimmWyldraApp::kListedAmbientNames);
        // Differs from Direct3D's default bias of 0, so finding it on the samplers proves that the
        // frame set it.
        app->m_Tuning.GetValue("MipMapLODBias", 0.0f)[0] = -0.5f;
        app->InitScene();
    }

    void RenderFrame()
    {
        // Direct3D 9 accepts draw calls only between these two calls, and RenderScene is called
        // here without the code that would normally surround it.
        device->BeginScene();
        app->RenderScene();
        device->EndScene();
    }
};

TEST_F(GlimmWyldraAppFrameTest, ScreenFadesInOverTheFirstSecondAndAHalf)
{
    // The run timer stands still at the time each case sets.
    app->m_RunTimer.SetSpeed(0.0f);
    // Half way gives 0.7071 and not the 0.5 of a straight ramp, so the fade follows a curve. From
    // 1.5 s on it stays at 1.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.75f, 0.70710678f}, {1.5f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& [seconds, fade] : cases) {
        app->m_RunTimer.SetTime(seconds);
        EXPECT_EQ(app->FrameMove(), 0);
        EXPECT_NEAR(app->m_fFadeLevel, fade, 1e-5f) << "at " << seconds << " s";
    }
}

TEST_F(GlimmWyldraAppFrameTest, LodBiasAndAmbientGoThroughTheStateCache)
{
    StartCallLog();
    RenderFrame();
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        DWORD bias = 0;
        device->GetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, &bias);
        // Direct3D 9 takes the bias as a DWORD holding the float's bits, so the bits are compared
        // and not a converted number.
        EXPECT_EQ(bias, std::bit_cast<DWORD>(-0.5f)) << "sampler " << sampler;
    }
    EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0xFF122B59u);

    // The next frame sets the same values: no device call for them.
    StartCallLog();
    RenderFrame();
    // The commas on both sides make the number match only as the middle argument, not as a sampler
    // or as part of a longer value.
    for (const std::string& call : CallTexts(D3D9Call::SetSamplerState))
        EXPECT_EQ(call.find(", " + std::to_string(D3DSAMP_MIPMAPLODBIAS) + ", "), std::string::npos) << call;
    // Searching backwards from position 0 tests only the start of the text, and the comma rules
    // out longer state numbers.
    for (const std::string& call : CallTexts(D3D9Call::SetRenderState))
        EXPECT_NE(call.rfind("SetRenderState(" + std::to_string(D3DRS_AMBIENT) + ",", 0), 0u) << call;
}

TEST_F(GlimmWyldraAppFrameTest, FogIsSwitchedOffThenOnBeforeTheSceneDraws)
{
    // Set through the state cache and before the log starts. With fog already off, the cache would
    // drop the frame's switch to FALSE and the log would lack it.
    manager->SetRenderState(D3DRS_FOGENABLE, TRUE);
    StartCallLog();
    RenderFrame();
    std::vector<DWORD> fogValues;
    for (const auto& args : GraphicsTest::CallArgs(D3D9Call::SetRenderState))
        if (args[0] == D3DRS_FOGENABLE)
            fogValues.push_back(DWORD(args[1]));
    ASSERT_GE(fogValues.size(), 2u);
    EXPECT_EQ(fogValues[0], DWORD(FALSE));
    EXPECT_EQ(fogValues[1], DWORD(TRUE));
}

TEST_F(GlimmWyldraAppFrameTest, FrameAppliesTheToursCurrentCamera)
{
    // A different camera from the tour's, so the checks below show that the tour's camera replaces
    // the scene's own.
    MainScene().SetCurrentCamera(MainScene().GetCamera("Camera01"));
    RenderFrame();
    ASSERT_NE(app->m_pCurrentCamera, nullptr);
    EXPECT_EQ(app->m_pCurrentCamera, app->m_CameraControl.GetCurrentCamera());
    EXPECT_EQ(app->m_pCurrentCamera->GetName(), "Camera01_01");
    EXPECT_EQ(Camera::GetAppliedCamera(), app->m_pCurrentCamera);
    EXPECT_EQ(MainScene().GetCurrentCamera(), app->m_pCurrentCamera);
}

TEST_F(GlimmWyldraAppFrameTest, AnIdleTourLeavesTheScenesOwnCamera)
{
    // After the reset the tour has no camera to offer, so the frame has to keep the one set on the
    // scene.
    app->m_CameraControl.Reset();
    MainScene().SetCurrentCamera(MainScene().GetCamera("Camera01"));
    RenderFrame();
    ASSERT_NE(app->m_pCurrentCamera, nullptr);
    EXPECT_EQ(app->m_pCurrentCamera->GetName(), "Camera01");
}

TEST_F(GlimmWyldraAppFrameTest, AFrameWithoutCurrentCameraUpdatesTheTreeAndAppliesNoCamera)
{
    app->m_CameraControl.Reset();
    MainScene().SetCurrentCamera(nullptr);
    RenderFrame();
    // The second frame starts from what the first one left, so the lack of a camera has to hold
    // there too.
    RenderFrame();
    EXPECT_EQ(app->m_pCurrentCamera, nullptr);
    EXPECT_EQ(MainScene().GetCurrentCamera(), nullptr);
}

// The tour on the debug frame timer, with the fixture's free camera admitted by hand.
class GlimmWyldraAppTourFadeTest : public SceneSetUpFixture {
protected:
    void SetUp() override
    {
        // The timer's mode is chosen before the scene is set up, because the clocks of its objects
        // follow the mode in force at that time.
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        SceneSetUpFixture::SetUp();
        *app->m_Tuning.GetValue("Camera.Control.FreeCameraTime", 0.0f) = 0.0f;
        *app->m_Tuning.GetValue("Camera.Control.BlackTime", 2.0f) = 2.0f;
        app->InitScene();
    }

    void TearDown() override
    {
        SceneSetUpFixture::TearDown();
        ResetTimerModeForTests();
    }
};

TEST_F(GlimmWyldraAppTourFadeTest, AfterFiveSecondsTheScreenFollowsTheToursFadeToBlack)
{
    CameraControl& tour = app->m_CameraControl;
    tour.AddCamera(MainScene().GetCamera("CameraT01_01"), 0);
    // The camera was added after InitScene, so the graph is built again to take it in.
    tour.RebuildCameraGraph();
    // The first move goes to the free camera: half way through it the screen is about half dark.
    float clock = 0.0f;
    while (tour.GetPhase() != CameraControl::kMove || tour.GetPhaseTime() < 1.0f) {
        clock += 0.05f;
        GetGlobalTimer()->SetTime(clock);
        tour.Update();
        // Ends the test if the tour never reaches the wanted phase, where the loop would otherwise
        // run for ever.
        ASSERT_LT(clock, 30.0f);
    }
    ASSERT_TRUE(tour.IsFreeMode());
    // The brightness must be well away from 1 here, or the two cases below could not be told
    // apart.
    ASSERT_NEAR(tour.GetBrightness(), 0.5f, 0.1f);

    app->m_RunTimer.SetSpeed(0.0f);
    // The run timer is separate from the frame timer that drives the tour, so the tour stands
    // still while both sides of the five-second limit are tried. At 4 s the fade-in is long over,
    // which gives 1 although the tour is half dark.
    app->m_RunTimer.SetTime(6.0f);
    app->FrameMove();
    EXPECT_EQ(app->m_fFadeLevel, tour.GetBrightness());
    app->m_RunTimer.SetTime(4.0f);
    app->FrameMove();
    EXPECT_EQ(app->m_fFadeLevel, 1.0f) << "the tour's fades count after five seconds";
}

} // namespace
