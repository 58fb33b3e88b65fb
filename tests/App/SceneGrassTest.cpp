// The scene application's grass: made for the graphics quality from the fixture's small
// ground and its one blade template, drawn from the current camera in the grass fog.
#include "SceneSetUpFixture.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using AppTest::SceneSetUpFixture;
using Platform::D3D9Call;

// The ground's place.
const D3DXVECTOR3 kSurfacePlace(0.0f, 20.0f, -2.0f);

class SceneGrassTest : public SceneSetUpFixture {
protected:
    // The device's limits, as the shell reads them when it makes the device.
    void SetUp() override
    {
        SceneSetUpFixture::SetUp();
        device->GetDeviceCaps(&app->m_d3dCaps);
        SetQuality(3, D3DPS_VERSION(2, 0));
    }

    // The one pair of the fixture, on a coarse net.
    void EnablePair()
    {
        Set("Grass.Generation.Grass_Surface01.Grass_Sample01", 1.0f);
        for (const char* cells : {"WidthCells", "HeightCells"})
            Set(std::string("Grass.Generation.Grass_Surface01.Subdivisions.") + cells, 4.0f);
    }
    void Set(const std::string& name, float value) { *app->m_Tuning.GetValue(name, value) = value; }

    // From the ground to the scene's current camera.
    float GroundDistance()
    {
        const float* eye = MainScene().GetCurrentCamera()->GetPosition();
        const D3DXVECTOR3 offset = kSurfacePlace - D3DXVECTOR3(eye[0], eye[1], eye[2]);
        return D3DXVec3Length(&offset);
    }
};

TEST_F(SceneGrassTest, InitGrassTakesTheGrassPrefixTheQualityAndTheGrassAmbient)
{
    for (int quality : {1, 3}) {
        SCOPED_TRACE(quality);
        DeleteMainScene();
        SetQuality(quality, D3DPS_VERSION(2, 0));
        EnablePair();
        app->InitScene();
        GrassController* grass = app->m_pGrassController.get();
        ASSERT_NE(grass, nullptr);
        EXPECT_EQ(grass->GetQuality(), quality);
        ASSERT_EQ(grass->GetAreaCount(), 1);
        EXPECT_EQ(grass->GetArea(0)->GetParams().grassSample, grass->GetSamples()[0]);
        EXPECT_TRUE(app->m_Tuning.HasParameter("Grass.Generation.Quality" + std::to_string(quality) +
                                               ".Grass_Surface01_01.GrassPerCell"));
        EXPECT_EQ(app->m_Tuning.CountHandlers("Ambient.Grass.R"), 1u);
        EXPECT_EQ(app->m_Tuning.CountHandlers("Grass.WaveSpeed.X"), 1u);
        // The template and the hidden ground are the grass's, not the scene's to draw.
        EXPECT_EQ(MainScene().GetGeomObject("Grass_Sample01"), nullptr);
        EXPECT_EQ(MainScene().GetGeomObject("Grass_Surface01"), nullptr);
    }
}

TEST_F(SceneGrassTest, DrawGrassHandsOverTheGrassFogOnceAndDrawsFromTheCurrentCamera)
{
    UseBuiltInTuning(
        std::vector<std::string>{"Fog.Mode", "Fog.GrassDensity", "Fog.LinearStart", "Fog.LinearEnd"});
    *app->m_Tuning.GetValue("Fog.Color.r", 0.0f) = 1.0f;
    EnablePair();
    app->InitScene();
    GrassController* grass = app->m_pGrassController.get();
    ASSERT_EQ(grass->GetAreaCount(), 1);
    device->BeginScene();
    app->RenderScene();
    const TFogRecord& fog = grass->GetFog();
    EXPECT_EQ(fog.color, 0xFFFF0000u);
    EXPECT_EQ(fog.mode, 3);
    EXPECT_FLOAT_EQ(fog.density, 0.00058f);
    EXPECT_FLOAT_EQ(fog.linearStart, 100.0f);
    EXPECT_FLOAT_EQ(fog.linearEnd, 2000.0f);
    EXPECT_NEAR(grass->GetArea(0)->GetEyeDistance(), GroundDistance(), 1e-3f);

    // Read once: a later value stays out; the eye follows the camera every frame.
    *app->m_Tuning.GetValuePtr("Fog.GrassDensity") = 0.5f;
    Camera* camera = MainScene().GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 0.0f, -40.0f, 0.0f);
    camera->SetLocalMatrix(place);
    camera->UpdateTransform(*D3DXMatrixIdentity(&place));
    StartCallLog();
    app->DrawGrass();
    device->EndScene();
    EXPECT_FLOAT_EQ(grass->GetFog().density, 0.00058f);
    ASSERT_FLOAT_EQ(camera->GetPosition()[1], -40.0f);
    EXPECT_NEAR(grass->GetArea(0)->GetEyeDistance(), GroundDistance(), 1e-3f);
    EXPECT_GT(Calls(D3D9Call::DrawIndexedPrimitive), 0u) << "the blades";
}

TEST_F(SceneGrassTest, WithoutTheSetUpDrawGrassDoesNothingAndTheCleanUpLetsTheGrassGo)
{
    StartCallLog();
    app->DrawGrass();
    EXPECT_EQ(AllCalls(), 0u);
    app->InitScene();
    ASSERT_NE(app->m_pGrassController, nullptr);
    app->CleanupScene();
    EXPECT_EQ(app->m_pGrassController, nullptr);
}

} // namespace
