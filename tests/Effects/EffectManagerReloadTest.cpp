// The effect manager's reload of changed effect files, through a real folder in front of
// the in-memory descriptions, and the materials drawing with what was reloaded.
#include "MaterialTestFixture.h"

#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MetaStorage.h"
#include "support/TestSandbox.h"

#include <chrono>
#include <filesystem>

using MaterialTest::MaterialFixture;

namespace {

// The ambient description of a lit material, with the texture factor it leaves.
std::string AmbientText(const std::string& textureFactor)
{
    return "<Effect><Name>AmbientDiffuse</Name><Condition><Texture>Diffuse</Texture></Condition>"
           "<Technique><Name>Ambient</Name><Pass><Stage><Texture Value=\"Variable:Diffuse\"/></Stage>"
           "<RenderState State=\"TextureFactor\" Value=\"" +
           textureFactor + "\"/></Pass></Technique></Effect>";
}

// The working folder is a temporary one, listed in front of the in-memory descriptions
// as a folder added to the main storage would be.
class EffectManagerReloadTest : public MaterialFixture {
protected:
    void SetUp() override
    {
        MaterialFixture::SetUp();
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        disk.SetRoot(folder.Path().string().c_str());
        files.AddStorage(&storage, false);
        files.AddStorage(&disk, true);
        scene.reset();
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(&files);
        scene = std::make_unique<Scene>(device);
    }
    void TearDown() override
    {
        MaterialFixture::TearDown();
        std::filesystem::current_path(previousFolder);
    }

    static EffectManager& Manager() { return *EffectManager::GetInstance(nullptr); }

    // Writes a file of the working folder and dates it `age` seconds from now, so that
    // every write has its own modification time.
    void WriteDiskFile(const std::string& name, const std::string& text, int age)
    {
        TestSupport::WriteFile(folder.Path() / name, text);
        std::filesystem::last_write_time(folder.Path() / name, std::filesystem::file_time_type::clock::now() +
                                                                   std::chrono::seconds(age));
    }

    // A lit diffuse material whose ambient pass comes from the ambient description.
    std::unique_ptr<Material> LitMaterial()
    {
        AddEffectFile("LitDiffuse.xml");
        auto material = DiffuseMaterial("Lit");
        material->SetEffectPattern("Lit.*");
        material->SetAmbientEffectPattern("Ambient.*");
        EnableLight(0, 10.0f);
        return material;
    }

    // The texture factor the material's ambient pass leaves.
    DWORD AmbientPassTextureFactor(Material& material)
    {
        EXPECT_EQ(material.Apply(device, 0), S_OK);
        return manager->GetRenderState(D3DRS_TEXTUREFACTOR);
    }

    TestSupport::TempDir folder;
    std::filesystem::path previousFolder;
    Storage::CDiskStorage disk;
    Storage::CMetaStorage files;
};

// The material's ambient effect is the manager's, which the reload replaces: drawing
// afterwards must neither reach the old effect nor keep its technique.
TEST_F(EffectManagerReloadTest, ReloadedAmbientEffectIsDrawnByTheMaterialThatUsedIt)
{
    WriteDiskFile("ambientdiffuse.xml", AmbientText("3"), -20);
    auto material = LitMaterial();
    ASSERT_EQ(material->GetPassCount(), 3);
    EXPECT_EQ(AmbientPassTextureFactor(*material), 3u);

    WriteDiskFile("ambientdiffuse.xml", AmbientText("7"), -10);
    Manager().UpdateEffectFiles();
    EXPECT_NE(NewLogText().find("Update effect file: ambientdiffuse.xml\n"), std::string::npos);
    EXPECT_TRUE(material->IsDirty());
    EXPECT_EQ(AmbientPassTextureFactor(*material), 7u);
    EXPECT_EQ(material->GetPassCount(), 3);
}

// Resources are listed in capitals; a file of the working folder overrides one in
// any letter case, and its changes count for the resource's entry too.
TEST_F(EffectManagerReloadTest, EntryNamedInOtherLetterCaseNoticesTheDiskFile)
{
    storage.Add("AMBIENTDIFFUSE.XML", AmbientText("3"));
    WriteDiskFile("ambientdiffuse.xml", AmbientText("3"), -20);
    auto material = LitMaterial();
    EXPECT_EQ(AmbientPassTextureFactor(*material), 3u);

    WriteDiskFile("ambientdiffuse.xml", AmbientText("5"), -10);
    Manager().UpdateEffectFiles();
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Update effect file: ambientdiffuse.xml\n"), std::string::npos);
    EXPECT_NE(log.find("Update effect file: AMBIENTDIFFUSE.XML\n"), std::string::npos);
    EXPECT_EQ(AmbientPassTextureFactor(*material), 5u);
}

// An editor may remove the file for a moment: the entry stays watched, and the text
// that comes back is loaded.
TEST_F(EffectManagerReloadTest, VanishedFileThatComesBackIsReloaded)
{
    WriteDiskFile("ambientdiffuse.xml", AmbientText("3"), -30);
    auto material = LitMaterial();
    EXPECT_EQ(AmbientPassTextureFactor(*material), 3u);

    std::filesystem::remove(folder.Path() / "ambientdiffuse.xml");
    Manager().UpdateEffectFiles();
    EXPECT_EQ(NewLogText().find("Update effect file:"), std::string::npos);
    EXPECT_FALSE(material->IsDirty());
    EXPECT_EQ(AmbientPassTextureFactor(*material), 3u);

    WriteDiskFile("ambientdiffuse.xml", AmbientText("9"), -10);
    Manager().UpdateEffectFiles();
    EXPECT_NE(NewLogText().find("Update effect file: ambientdiffuse.xml\n"), std::string::npos);
    EXPECT_EQ(AmbientPassTextureFactor(*material), 9u);

    // Unchanged since: nothing more is reloaded.
    const size_t before = NewLogText().size();
    Manager().UpdateEffectFiles();
    EXPECT_EQ(NewLogText().find("Update effect file:", before), std::string::npos);
}

} // namespace
