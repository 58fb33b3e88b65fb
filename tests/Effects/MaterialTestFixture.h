// Shared set-up of the material tests: a reference device, an effect manager on an
// in-memory storage filled with small effect descriptions from tests/data/materials,
// a scene whose texture cache the maps load into, and a scene pack with solid images.
#pragma once

#include "EffectManagerTestStorage.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Scene/Scene.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace MaterialTest {

// Effect descriptions by file name.
using EffectStorage = EffectsTest::MemoryStorage;

inline std::string ReadDataFile(const std::string& name)
{
    std::ifstream file(TestSupport::DataFolder() / "materials" / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// An uncompressed 32-bit TGA of one colour (ARGB), rows from the top.
inline std::string SolidTga(UINT width, UINT height, uint32_t argb)
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = char(width & 0xFF);
    file[14] = char(height & 0xFF);
    file[16] = 32;
    file[17] = 0x28;
    for (UINT i = 0; i < width * height; ++i)
        file.append(reinterpret_cast<const char*>(&argb), 4);
    return file;
}

class MaterialFixture : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(&storage);
        scene = std::make_unique<Scene>(device);
        AddImage("red.tga", SolidTga(4, 4, 0xFFFF0000));
        AddImage("mask.tga", SolidTga(4, 4, 0x80FFFFFF));
    }

    void TearDown() override
    {
        scene.reset();
        EffectManager::DestroyInstance();
        SetMultipassDepthBias(0.001f);
        SetCompiledMetaEffectsDump(false);
        ResetNormalizationCubeMap();
        DeviceLayerTest::TearDown();
    }

    // Adds a description of tests/data/materials under its file name.
    void AddEffectFile(const std::string& name) { storage.Add(name, ReadDataFile(name)); }
    void AddEffect(const std::string& name, const std::string& text) { storage.Add(name, text); }

    void AddImage(const std::string& name, const std::string& data)
    {
        auto* image = pack.add_textureimage();
        image->set_name(name);
        image->set_data(data);
        images = MakeScenePackImageTable(pack);
    }

    // A material record with white colours and the given texture maps.
    static ScenePack::Material Record(const std::string& name)
    {
        ScenePack::Material record;
        record.set_name(name);
        for (ScenePack::Color* color : {record.mutable_diffuse(), record.mutable_ambient(),
                                        record.mutable_specular(), record.mutable_emissive()}) {
            color->set_r(1.0f);
            color->set_g(1.0f);
            color->set_b(1.0f);
            color->set_a(1.0f);
        }
        record.set_power(8.0f);
        return record;
    }
    static void AddMap(ScenePack::Material& record, const std::string& typeName, const std::string& texture,
                       int addressModes = 0)
    {
        ScenePack::TextureMap* map = record.add_texturemap();
        map->set_typename_(typeName);
        map->set_texcoordchannel(0);
        map->set_addressmodes(addressModes);
        map->add_texture(texture);
    }
    std::unique_ptr<Material> Build(const ScenePack::Material& record)
    {
        return MaterialFromRecord(record, images, scene.get());
    }
    // A material built from a record that has one Diffuse map.
    std::unique_ptr<Material> DiffuseMaterial(const std::string& name = "M")
    {
        ScenePack::Material record = Record(name);
        AddMap(record, "Diffuse", "red.tga");
        return Build(record);
    }

    void EnableLight(DWORD slot, float x)
    {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Position = {x, 0.0f, 0.0f};
        light.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        light.Attenuation1 = 0.5f;
        light.Range = 100.0f;
        manager->SetLight(slot, &light);
        manager->LightEnable(slot, TRUE);
    }

    EffectStorage storage;
    std::unique_ptr<Scene> scene;
    ScenePack::Scene pack;
    ScenePackImageTable images;
};

} // namespace MaterialTest
