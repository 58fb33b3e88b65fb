// The leaves fixture scene (tests/data/nature/leaves.json, built into
// <build>/generated/nature/) on a reference device, with a folder in front of the main
// storage where a test can put shader files of its own.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"
#include "Utils/TuningTestSupport.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace LeavesTest {

// The four modes have the same numbers as Direct3D's D3DFOGMODE values, so they can be compared
// with the device's fog states directly.
inline constexpr int kFogNone = 0;
inline constexpr int kFogExp = 1;
inline constexpr int kFogExp2 = 2;
inline constexpr int kFogLinear = 3;
// Opaque, with a different value in each colour channel, so swapped channels would show.
inline constexpr D3DCOLOR kFogColor = 0xFF336699;

inline std::filesystem::path Pack(const char* name)
{
    // The path starts from the build folder's parent: "leaves" gives generated/nature/leaves.sss
    // beside it.
    return TestSupport::BuildFolder() / ".." / "generated" / "nature" / (std::string(name) + ".sss");
}

inline TFogRecord Fog(int mode)
{
    return TFogRecord{kFogColor, mode, 0, 0.25f, 100.0f, 300.0f};
}

class LeavesSceneTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // The base reports a failed device by a fatal assertion, which does not stop this function
        // by itself.
        if (HasFatalFailure())
            return;
        overrideStorage.SetRoot(overrideFolder.Path().string().c_str());
        // The flag puts this folder in front, so a file written by a test hides one of the same
        // name in the suite's resources.
        Storage::GetMainStorage()->AddStorage(&overrideStorage, true);
        Storage::GetMainStorage()->AddStorage(&packs, false);
        // Both managers are dropped so that nothing cached by an earlier test is used again. This
        // has to come before the scene loads, as loading may fetch resources and effects.
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load(Pack("leaves").string(), nullptr);
        ASSERT_NE(scene->GetGeomObject("Branch01"), nullptr) << "fixture pack " << Pack("leaves");
        camera = scene->GetCamera("Camera");
        ASSERT_NE(camera, nullptr);
        scene->SetCurrentCamera(camera);
        // Sets the view and projection that the expected matrices are built from.
        camera->Apply(device);
    }
    void TearDown() override
    {
        // The controller goes before its scene: it deletes the objects it took out of it.
        controller.reset();
        scene.reset();
        EffectManager::DestroyInstance();
        // The main storage was given the addresses of these members, so they must be taken out
        // before the fixture is destroyed.
        Storage::GetMainStorage()->RemoveStorage(&packs);
        Storage::GetMainStorage()->RemoveStorage(&overrideStorage);
        DeviceLayerTest::TearDown();
    }

    void WriteShaderFile(const char* name, const char* text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the function returns.
        std::ofstream(overrideFolder.Path() / name) << text;
    }

    // A controller holding the three branches, in their order.
    void MakeController()
    {
        controller = std::make_unique<LeavesController>(scene.get());
        for (const char* name : {"Branch01", "Branch02", "Branch03"})
            ASSERT_NE(controller->AddLeaves(name), nullptr) << name;
    }

    TestSupport::TempDir overrideFolder;
    Storage::CDiskStorage overrideStorage;
    Storage::CDiskStorage packs;
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
    std::unique_ptr<LeavesController> controller;
};

} // namespace LeavesTest
