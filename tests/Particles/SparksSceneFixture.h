// The fixture scene of tests/data/nature/sparks.json on the gl backend, loaded from the
// pack the build makes of it: a camera over a dark ground quad. The particle tests add
// their particles in code and draw them with the radial spot "spot.tga" of
// tests/data/nature/images.json.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Platform/D3DX9Tex.h"
#include "Render/NatureFixture.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <filesystem>
#include <memory>

namespace ParticlesRenderTest {

class SparksSceneFixture : public NatureRenderTest::NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The ground's Diffuse map takes BasicDiffuse, the only effect offered.
        std::filesystem::copy_file(TestSupport::DataFolder() / "materials" / "BasicDiffuse.xml",
                                   effects.Path() / "BasicDiffuse.xml");
        effectStorage.SetRoot(effects.Path().string().c_str());
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(&effectStorage);
        // Packs are opened by their full paths.
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
        scene->Load((GeneratedFolder() / "sparks.sss").string(), nullptr);
        ASSERT_EQ(
            D3DXCreateTextureFromFileA(device, (GeneratedFolder() / "spot.tga").string().c_str(), &spot),
            D3D_OK);
    }

    void TearDown() override
    {
        if (spot != nullptr)
            spot->Release();
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        EffectManager::DestroyInstance();
        NatureFixture::TearDown();
    }

    static std::filesystem::path GeneratedFolder()
    {
        return TestSupport::BuildFolder() / ".." / "generated" / "nature";
    }

    // The ground, with the camera applied to the device.
    void DrawScene()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        scene->UpdateAndRender();
    }

    TestSupport::TempDir effects;
    Storage::CDiskStorage effectStorage;
    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
    IDirect3DTexture9* spot = nullptr;
};

} // namespace ParticlesRenderTest
