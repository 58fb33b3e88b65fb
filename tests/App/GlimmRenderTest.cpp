// A character of the built-in "Unit.SSS" drawn on the gl backend as the manager draws it:
// skinned in its standing pose, lit by one point light, seen from the front.
#include "App/Glimm.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogFile.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ResourceStorage.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Render/GLDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Draws one character's body and hair under a single light and checks the picture twice: as lit,
// against a golden image, and with the fog amount at zero, where its pixels must take the fog
// colour. DeviceCreated prepares the timer, the storage, the effects and the scene, then the
// character, the light and the camera, each step building on those before it. Draw starts the same
// clip and sets the same clock value for each picture, so the lit frame can tell the fog test
// which pixels belong to the character.
constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;
constexpr D3DCOLOR kBackground = 0xFF406080;
// The first standing clip, at 30 frames a second.
constexpr uint32_t kStandingMs = 305 * 1000 / 30 + 1;
// The homes' doorway dark of the built-in tuning.
constexpr float kFog[3] = {0.02f, 0.02f, 0.05f};

class GlimmRenderTest : public RenderTest::GLDeviceFixture {
public:
    GlimmRenderTest() : GLDeviceFixture(kWidth, kHeight) {}

protected:
    void DeviceCreated() override
    {
        // The program log may already hold text from earlier tests, so its length is noted here
        // and only what follows is searched for errors.
        logStart = GetProgramLog().GetText().size();
        // In debug mode the time is what SetTime says, which keeps the pose independent of how
        // fast the test runs. TearDown resets the mode for the tests that follow.
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        CDeviceManager::GetInstance()->SetDevice(device);
        Storage::GetMainStorage()->AddStorage(&resources, true);
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load("Unit.SSS", nullptr);
        root = scene->GetGeomObject("Glimm_root01");
        // A failed assertion leaves this function before the character is built on a null root.
        ASSERT_NE(root, nullptr);
        glimm = std::make_unique<Glimm>(root);
        AddLightAndCamera();
    }

    // The character refers to nodes of the scene and goes first. The scene, the effects, the cube
    // map and the buffers follow while the base still has the device, and the timer mode is reset
    // last.
    void TearDown() override
    {
        glimm.reset();
        scene.reset();
        EffectManager::DestroyInstance();
        ResetNormalizationCubeMap();
        Storage::GetMainStorage()->RemoveStorage(&resources);
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        CDeviceManager::DestroyInstance();
        GLDeviceFixture::TearDown();
        ResetTimerModeForTests();
    }

    void AddLightAndCamera()
    {
        // The light and the camera are created with plain new and handed to the scene, so the
        // fixture does not delete them.
        auto* light = new Light("Key");
        light->SetDiffuse(1.0f, 0.95f, 0.9f);
        light->SetRange(1000.0f);
        // Only the constant term is set: 1 / (1 + 0 + 0) = 1, so distance does not dim the light
        // within its range.
        light->SetAttenuation(1.0f, 0.0f, 0.0f);
        D3DXMATRIX at;
        D3DXMatrixTranslation(&at, 3.0f, 8.0f, 5.0f);
        light->SetLocalMatrix(at);
        scene->AddObject(light);
        scene->GetRoot()->AddChild(light);
        camera = new Camera("Front");
        camera->SetAspectRatio(float(kWidth) / float(kHeight));
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(100.0f);
        // The camera stands 4 units in front of the character and looks slightly down, from 1.8 to
        // 1.5.
        camera->SetPosition(D3DXVECTOR3(0.0f, 4.0f, 1.8f));
        camera->SetTargetPoint(D3DXVECTOR3(0.0f, 0.0f, 1.5f));
        scene->AddObject(camera);
        scene->GetRoot()->AddChild(camera);
        scene->SetCurrentCamera(camera);
    }

    // Shown in the first standing clip's first frame, drawn as the manager draws it.
    TestSupport::Image Draw()
    {
        glimm->SetActive(true);
        // In integers 305 * 1000 / 30 is 10166, so kStandingMs is 10167 and the clip runs from
        // 10166 to 10267 ms. It has to start before the scene is updated, or the update would pose
        // the character from another clip.
        root->StartAnimation(kStandingMs - 1, kStandingMs + 100, 0.0f, 1.0f, 1, true, false);
        GetGlobalTimer()->SetTime(0.001f);
        // Update only moves the scene on; nothing is rendered until the loop below, so the picture
        // holds the body and the hair and no other object.
        scene->Update();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        for (GeomObject* part : {glimm->GetBody(), glimm->GetHair()})
            for (int mesh = 0; mesh < part->GetMeshCount(); ++mesh)
                part->DrawMesh(device, mesh, 0);
        return Frame();
    }

    Storage::CResourceStorage resources;
    size_t logStart = 0;
    std::unique_ptr<Scene> scene;
    GeomObject* root = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<Glimm> glimm;
};

TEST_F(GlimmRenderTest, StandingCharacterSkinnedAndLitFromTheFront)
{
    const TestSupport::Image frame = Draw();
    EXPECT_EQ(GetProgramLog().GetText().substr(logStart).find("ERROR"), std::string::npos)
        << GetProgramLog().GetText().substr(logStart);
    size_t drawn = 0;
    // Alpha is masked out, so a pixel counts as drawn only when its colour differs from the
    // background.
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            drawn += (frame.At(x, y) & 0xFFFFFF) != (kBackground & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(drawn, 500u) << "the character covers part of the view";
    EXPECT_TRUE(TestSupport::MatchesGolden(frame, "GlimmStanding", {.channel = 3}));
}

TEST_F(GlimmRenderTest, WithHomeFogAmountZeroEveryBodyAndHairPixelIsTheFogColour)
{
    const TestSupport::Image lit = Draw();
    device->BeginScene();
    // The first argument is the alpha, which carries the fog amount: 0 leaves nothing of the lit
    // colour.
    const DWORD fog = PackColorChannels(0.0f, kFog[0], kFog[1], kFog[2]);
    glimm->GetBody()->SetTextureFactor(fog);
    glimm->GetHair()->SetTextureFactor(fog);
    const TestSupport::Image fogged = Draw();
    size_t character = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            // The lit frame decides which pixels belong to the character. In the fogged frame
            // alone, a pixel the character failed to cover could not be told from plain
            // background.
            if ((lit.At(x, y) & 0xFFFFFF) == (kBackground & 0xFFFFFF))
                continue;
            ++character;
            EXPECT_LE(TestSupport::ColorDistance(fogged.At(x, y), fog), 2) << x << ", " << y;
        }
    }
    // Makes sure that the loop compared a real figure and did not pass on an empty picture.
    EXPECT_GT(character, 500u);
}

} // namespace
