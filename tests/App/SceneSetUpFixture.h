// The scene application's set-up over small built packs: the four packs of
// tests/data/app under the renderer's names and the name lists of that folder, in
// front of the program's resources (the built-in effects and scene), behind a folder of
// the test's own (where a test writes files of its own); on the reference device.
#pragma once

#include "App/GlimmWyldraApp.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace AppTest {

// The names of the fog controller's colours: its eight directions and two bands.
inline std::vector<std::string> FogControllerNames()
{
    std::vector<std::string> names;
    for (unsigned degrees = 0; degrees < 360; degrees += 45)
        for (const char* channel : {"R", "G", "B"})
            names.push_back("Fog.Controller.Points." + std::to_string(degrees) + "." + channel);
    for (const std::string band : {"Fog.Controller.HorizHiAngle.", "Fog.Controller.HorizLowAngle."})
        for (const char* value : {"MinAngle", "MaxAngle", "Color.R", "Color.G", "Color.B"})
            names.push_back(band + value);
    return names;
}

class SceneSetUpFixture : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        GraphicsTest::DeviceLayerTest::SetUp();
        own.SetRoot(folder.Path().string().c_str());
        packs.SetRoot((TestSupport::BuildFolder() / "app_packs").string().c_str());
        lists.SetRoot((TestSupport::DataFolder() / "app").string().c_str());
        // The test's own folder first, so its lists stand in for the shipped ones.
        for (Storage::IStorage* storage :
             {static_cast<Storage::IStorage*>(&lists), static_cast<Storage::IStorage*>(&packs),
              static_cast<Storage::IStorage*>(&own)})
            Storage::GetMainStorage()->AddStorage(storage, true);
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        app = std::make_unique<CGlimmWyldraApp>("");
        app->m_pd3dDevice = device;
        app->m_Settings.Get("DisableSound") = NodeValue(1);
        SetQuality(3, D3DPS_VERSION(2, 0));
    }

    void TearDown() override
    {
        DeleteMainScene();
        app->m_pd3dDevice = nullptr;
        app.reset();
        EffectManager::DestroyInstance();
        for (Storage::IStorage* storage :
             {static_cast<Storage::IStorage*>(&own), static_cast<Storage::IStorage*>(&packs),
              static_cast<Storage::IStorage*>(&lists)})
            Storage::GetMainStorage()->RemoveStorage(storage);
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    void SetQuality(int quality, DWORD pixelShaderVersion)
    {
        app->m_Settings.Get("GraphicsQuality") = NodeValue(quality);
        app->m_d3dCaps.PixelShaderVersion = pixelShaderVersion;
    }

    // The application takes the built-in values of these parameters from the defaults
    // resource the suite embeds, as the shell's start-up gives them.
    template <typename Names> void UseBuiltInTuning(const Names& names)
    {
        TuningControl defaults;
        ASSERT_TRUE(defaults.LoadDefaults());
        for (const std::string name : names)
            *app->m_Tuning.GetValue(name, 0.0f) = *defaults.GetValuePtr(name);
    }

    // An edit in the tuning editor: the value, then its handlers.
    void SetTuning(const std::string& name, float value)
    {
        *app->m_Tuning.GetValue(name, 0.0f) = value;
        app->m_Tuning.CallHandlers(name);
    }

    // The scene's part of a frame, as the shell's frame calls it.
    void RenderFrame()
    {
        device->BeginScene();
        app->RenderScene();
        device->EndScene();
    }

    // A file of the test's own, in front of the fixtures.
    void WriteList(const std::string& name, const std::string& text)
    {
        std::ofstream(folder.Path() / name, std::ios::binary) << text;
    }

    Scene& MainScene() { return *app->m_pMainScene; }

    // As the shell's clean-up does it: the application lets go of the scene first.
    void DeleteMainScene()
    {
        app->CleanupScene();
        delete app->m_pMainScene;
        app->m_pMainScene = nullptr;
    }

    TestSupport::TempDir folder;
    Storage::CDiskStorage own;
    Storage::CDiskStorage packs;
    Storage::CDiskStorage lists;
    std::unique_ptr<CGlimmWyldraApp> app;
};

} // namespace AppTest
