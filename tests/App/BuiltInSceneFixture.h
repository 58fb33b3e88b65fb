// The built-in scene loaded as the renderer loads it: its packs read by name through the
// main storage from this program's resources, in the renderer's order, on the reference
// device.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ResourceStorage.h"
#include "support/GraphicsTestDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace AppTest {

// The packs of the built-in scene, in the order they are loaded.
inline const std::vector<std::string>& BuiltInPacks()
{
    static const std::vector<std::string> packs{"GlimmWyldra.SSS", "units_moth.SSS", "Unit.SSS", "Bug.SSS"};
    return packs;
}

class BuiltInSceneFixture : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        GraphicsTest::DeviceLayerTest::SetUp();
        Storage::GetMainStorage()->AddStorage(&resources, true);
        // The built-in effects come from this program's resources, as in the renderer.
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        for (const std::string& pack : BuiltInPacks())
            scene->Load(pack, nullptr);
        loadLog = NewLogText();
    }

    void TearDown() override
    {
        scene.reset();
        EffectManager::DestroyInstance();
        Storage::GetMainStorage()->RemoveStorage(&resources);
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    // Names of every object whose whole name matches the pattern, in name order.
    std::vector<std::string> Names(const std::string& pattern) const
    {
        std::vector<std::string> names;
        scene->ForEachObject(pattern, [&names](Object* object) { names.push_back(object->GetName()); });
        return names;
    }

    Storage::CResourceStorage resources;
    std::unique_ptr<Scene> scene;
    std::string loadLog;
};

} // namespace AppTest
