// A fixture scene of tests/data/nature on the gl backend, loaded from the pack the
// build makes of it and drawn by the scene's own frame (Scene::UpdateAndRender), with
// BasicDiffuse as the only effect offered. By default glow.json: a camera over a grey
// 0.2 ground quad with a Diffuse map (fixed function) and a small quad drawn pure white.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "NatureFixture.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <filesystem>
#include <memory>

namespace NatureRenderTest {

class NatureSceneFixture : public NatureFixture {
protected:
    explicit NatureSceneFixture(const char* pack = "glow.sss") : m_pack(pack) {}

    void SetUp() override
    {
        NatureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The effect files: BasicDiffuse alone, so that the ground's Diffuse map takes it.
        std::filesystem::copy_file(TestSupport::DataFolder() / "materials" / "BasicDiffuse.xml",
                                   effects.Path() / "BasicDiffuse.xml");
        effectStorage.SetRoot(effects.Path().string().c_str());
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(&effectStorage);
        // Packs are opened by their full paths.
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
        scene->Load((GeneratedFolder() / m_pack).string(), nullptr);
    }

    void TearDown() override
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        EffectManager::DestroyInstance();
        CBlurRender::SetGlowSize(512, 512);
        NatureFixture::TearDown();
    }

    // The ground's Diffuse map shows this texture instead of its image.
    void SetGroundMap(IDirect3DTexture9* texture)
    {
        DiffuseMap& map = scene->GetMaterial("Ground")->GetEffect().GetDiffuseMap();
        map.ClearTextures();
        map.AddTexture(texture);
    }

    static std::filesystem::path GeneratedFolder()
    {
        return TestSupport::BuildFolder() / ".." / "generated" / "nature";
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

private:
    const char* m_pack;
};

} // namespace NatureRenderTest
