// The glow and the random blur over the fixture scene of tests/data/nature/glow.json,
// loaded from its built pack and drawn by the scene's own frame (Scene::UpdateAndRender)
// on the gl backend:
// a camera over a grey 0.2 ground quad with a Diffuse map (BasicDiffuse, fixed
// function) and a small quad drawn pure white.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "NatureFixture.h"
#include "Platform/Win32/Random.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <filesystem>
#include <memory>

using namespace NatureRenderTest;

namespace {

namespace fs = std::filesystem;

class NatureFixtureSceneTest : public NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The effect files: BasicDiffuse alone, so that the ground's Diffuse map takes it.
        fs::copy_file(TestSupport::DataFolder() / "materials" / "BasicDiffuse.xml",
                      effects.Path() / "BasicDiffuse.xml");
        effectStorage.SetRoot(effects.Path().string().c_str());
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(&effectStorage);
        // Packs are opened by their full paths.
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
        scene->Load((TestSupport::BuildFolder() / ".." / "generated" / "nature" / "glow.sss").string(),
                    nullptr);
    }

    void TearDown() override
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        EffectManager::DestroyInstance();
        CBlurRender::SetGlowSize(512, 512);
        NatureFixture::TearDown();
    }

    void DrawScene()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        scene->UpdateAndRender();
    }

    TestSupport::TempDir effects;
    Storage::CDiskStorage effectStorage;
    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
};

TEST_F(NatureFixtureSceneTest, GlowOverTheFixture)
{
    ASSERT_NE(scene->GetCurrentCamera(), nullptr);
    DrawScene();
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
    DrawScene();
    ASSERT_EQ(glow.Render(1, 1, 1, 1), S_OK);
    const TestSupport::Image frame = Frame();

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
    device->SetRenderTarget(0, back);
    surface->Release();
    back->Release();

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
