// The water tests' set-up: the fixture pond of tests/data/nature/pond.json on a 160 x 120
// gl device, its bump and sky images, the effect manager over the main storage (the
// suite's embedded effects, with a storage folder in front for replacements) and a
// pond on "Water01" whose frame time the test sets.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/WaterfallPond.h"
#include "Platform/D3DX9.h"
#include "Render/NatureFixture.h"
#include "Utils/TuningTestSupport.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace WaterTest {

inline constexpr float kFrameSeconds = 0.25f;

inline std::filesystem::path NatureFolder()
{
    return TestSupport::BuildFolder() / ".." / "generated" / "nature";
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class PondFixture : public NatureRenderTest::NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folderStorage.SetRoot(folder.Path().string().c_str());
        Storage::GetMainStorage()->AddStorage(&folderStorage, true);
        // Packs and images are opened by their full paths.
        Storage::GetMainStorage()->AddStorage(&disk, false);
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load((NatureFolder() / "pond.sss").string(), nullptr);
        water = scene->GetGeomObject("Water01");
        rock = scene->GetGeomObject("Rock01");
        post = scene->GetGeomObject("Post01");
        camera = scene->GetCamera("Camera");
        ASSERT_TRUE(water && rock && post && camera);
        waves = LoadTexture("waves.dds");
        flat = LoadTexture("flat.dds");
        const std::string sky = ReadFile(NatureFolder() / "sky.dds");
        ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, sky.data(), static_cast<UINT>(sky.size()),
                                                        &skyCube),
                  S_OK);
        ASSERT_TRUE(waves && flat);
        debugTimer.SetSpeed(kFrameSeconds);
        pond = std::make_unique<CWaterfallPond>();
        pond->GetTimer() = CLocalTimer(1.0f, 0.0, &debugTimer);
    }

    void TearDown() override
    {
        pond.reset();
        scene.reset();
        for (IDirect3DBaseTexture9* texture :
             {static_cast<IDirect3DBaseTexture9*>(waves), static_cast<IDirect3DBaseTexture9*>(flat),
              static_cast<IDirect3DBaseTexture9*>(skyCube)})
            if (texture != nullptr)
                texture->Release();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        Storage::GetMainStorage()->RemoveStorage(&folderStorage);
        EffectManager::DestroyInstance();
        NatureFixture::TearDown();
    }

    IDirect3DTexture9* LoadTexture(const char* name)
    {
        IDirect3DTexture9* texture = nullptr;
        D3DXCreateTextureFromFileA(device, (NatureFolder() / name).string().c_str(), &texture);
        return texture;
    }

    // A file of the storage folder, which replaces an embedded file of that name.
    void WriteStorageFile(const std::string& name, const std::string& text)
    {
        std::ofstream(folder.Path() / name, std::ios::binary) << text;
    }

    // A shipped effect description joins the storage folder; the effect manager is made
    // again so that its list holds it (materials choose from it on their next update).
    void AddShippedEffect(const std::string& name)
    {
        WriteStorageFile(name,
                         ReadFile(TestSupport::DataFolder() / ".." / ".." / "resources" / "effects" / name));
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
    }

    // The pond as the water renderer sets it up: the surface, the textures, the depth
    // target and its objects, the flags and the tuning.
    void SetUpPond(const char* effectFile, bool refraction, IDirect3DTexture9* bumps)
    {
        pond->SetEffectFileName(effectFile);
        pond->SetWaterObject(water);
        for (int layer = 0; layer < 3; ++layer)
            pond->SetBumpTexture(bumps, layer);
        pond->SetEnvironmentTexture(skyCube);
        pond->SetOptions(refraction, true, false, false, false);
        pond->SetUseRefraction(refraction);
        pond->SetDepthTextureSize(NatureRenderTest::kWidth, NatureRenderTest::kHeight);
        pond->InitDepthTexture();
        pond->AddDepthObject(rock);
        pond->AddDepthObject(post);
        pond->SetCamera(camera);
    }

    // One frame: the global timer's step, then the pond.
    HRESULT RenderFrame()
    {
        debugTimer.Update();
        return pond->Render();
    }

    D3DXVECTOR4 EffectVector(EWaterParameter parameter)
    {
        D3DXVECTOR4 value(-1.0f, -1.0f, -1.0f, -1.0f);
        if (pond->GetEffect() != nullptr)
            pond->GetEffect()->GetVector(pond->GetParameterHandle(parameter), &value);
        return value;
    }
    float EffectFloat(EWaterParameter parameter) { return EffectVector(parameter).x; }

    TestSupport::TempDir folder;
    Storage::CDiskStorage folderStorage;
    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
    GeomObject* water = nullptr;
    GeomObject* rock = nullptr;
    GeomObject* post = nullptr;
    Camera* camera = nullptr;
    IDirect3DTexture9* waves = nullptr;
    IDirect3DTexture9* flat = nullptr;
    IDirect3DCubeTexture9* skyCube = nullptr;
    CGlobalDebugTimer debugTimer;
    TuningControl tuning;
    std::unique_ptr<CWaterfallPond> pond;
};

} // namespace WaterTest
