// The scene's water set-up over the fixture packs: the water level's quality, the maps,
// the objects of the refraction and reflection passes, and who draws "Water01".
#include "SceneSetUpFixture.h"

#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Scene/GeomObject.h"
#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using AppTest::SceneSetUpFixture;
using Platform::D3D9Call;

namespace fs = std::filesystem;

constexpr const char* kWaterFiles[] = {"Environment.dds", "Bump1.dds", "Bump2.dds", "Bump3.dds"};

class SceneWaterTest : public SceneSetUpFixture {
protected:
    // The built-in scene's environment map and bump maps, in the test's own folder.
    void ProvideWaterMaps()
    {
        const fs::path scene = TestSupport::BuildFolder() / ".." / "generated" / "scene";
        for (const char* file : kWaterFiles)
            ASSERT_TRUE(fs::copy_file(scene / file, folder.Path() / file)) << file;
    }

    // The fixture's main pack without the object, in front of the built one.
    void WriteMainPackWithout(const std::string& name)
    {
        std::ifstream in(TestSupport::BuildFolder() / "app_packs" / "GlimmWyldra.sss", std::ios::binary);
        ScenePack::Scene pack;
        ASSERT_TRUE(pack.ParseFromIstream(&in));
        auto& objects = *pack.mutable_geomobject();
        objects.erase(
            std::remove_if(objects.begin(), objects.end(),
                           [&name](const ScenePack::GeomObject& o) { return o.object().name() == name; }),
            objects.end());
        std::ofstream out(folder.Path() / "GlimmWyldra.sss", std::ios::binary);
        ASSERT_TRUE(pack.SerializeToOstream(&out));
    }

    bool InSceneQueue(GeomObject& object) { return InQueue(MainScene().GetRenderQueue(), object); }

    // Taken out of the scene's map, an object still hangs in its tree.
    GeomObject* TreeObject(const std::string& name)
    {
        for (Object* child : MainScene().GetRoot()->GetChildren())
            if (child->GetName() == name && child->IsGeometry())
                return static_cast<GeomObject*>(child);
        return nullptr;
    }

    static bool InQueue(const RenderQueue& queue, GeomObject& object)
    {
        for (int i = 0; i < queue.GetCount(); ++i)
            if (queue.GetPart(i) == object.GetPart(0))
                return true;
        return false;
    }

    static bool HasSetOf(const std::vector<MaterialCloneSet>& sets, GeomObject* object)
    {
        return std::any_of(sets.begin(), sets.end(),
                           [object](const MaterialCloneSet& set) { return set.GetObject() == object; });
    }

    // The texture the scene draws "Water01" with.
    IDirect3DTexture9* WaterDiffuseTexture()
    {
        DiffuseMap* map = ShallowWater::FindDiffuseMap(*MainScene().GetGeomObject("Water01"));
        return map != nullptr ? map->GetFirstTexture() : nullptr;
    }

    // The draws between the frame's last switch of the fog off and on again: the water's
    // place (the passes and the simple water's mix come before it).
    static size_t DrawsWithTheFogOff()
    {
        auto isFogSwitch = [](const Platform::D3D9CallRecord& record, DWORD value) {
            return record.call == D3D9Call::SetRenderState && record.args[0] == D3DRS_FOGENABLE &&
                   record.args[1] == value;
        };
        const std::vector<Platform::D3D9CallRecord> log = Hooks().CallLog();
        auto off = std::find_if(log.rbegin(), log.rend(),
                                [&](const auto& record) { return isFogSwitch(record, FALSE); });
        EXPECT_NE(off, log.rend()) << "no fog switch in the frame";
        auto on =
            std::find_if(log.rbegin(), off, [&](const auto& record) { return isFogSwitch(record, TRUE); });
        EXPECT_NE(on, off) << "the fog stays off";
        return size_t(std::count_if(on, off, [](const auto& record) {
            return record.call == D3D9Call::DrawPrimitive || record.call == D3D9Call::DrawIndexedPrimitive ||
                   record.call == D3D9Call::DrawPrimitiveUP ||
                   record.call == D3D9Call::DrawIndexedPrimitiveUP;
        }));
    }
};

TEST_F(SceneWaterTest, LevelZeroKeepsWaterInTheSceneWithItsMixedTexture)
{
    ProvideWaterMaps();
    SetQuality(2, D3DPS_VERSION(1, 4));
    app->InitScene();
    ASSERT_EQ(app->m_nWaterLevel, 0);
    EXPECT_EQ(app->m_Water.GetQuality(), ShallowWater::kQualityOff);
    for (const auto& bump : app->m_pWaterBumpTextures)
        EXPECT_FALSE(bump);
    EXPECT_TRUE(app->m_Water.GetUnderwaterCloneSets().empty());
    EXPECT_EQ(app->m_Water.GetReflectionQueue().GetCount(), 0);
    GeomObject* water = MainScene().GetGeomObject("Water01");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(InSceneQueue(*water));
    ASSERT_NE(app->m_Water.GetMixerTarget(), nullptr);
    EXPECT_EQ(WaterDiffuseTexture(), app->m_Water.GetMixerTarget()->GetTexture());

    // The fog still goes off and on around the water's place, with nothing drawn there.
    RenderFrame();
    StartCallLog();
    RenderFrame();
    EXPECT_EQ(DrawsWithTheFogOff(), 0u);
}

TEST_F(SceneWaterTest, LevelTwoDrawsTheWaterItselfWithTheListedObjectsInItsPasses)
{
    ProvideWaterMaps();
    app->InitScene();
    ASSERT_EQ(app->m_nWaterLevel, 2);
    EXPECT_EQ(app->m_Water.GetQuality(), ShallowWater::kQualityHigh);
    EXPECT_TRUE(app->m_pEnvironmentTexture);
    for (const auto& bump : app->m_pWaterBumpTextures)
        EXPECT_TRUE(bump);
    EXPECT_EQ(MainScene().GetGeomObject("Water01"), nullptr);
    GeomObject* water = TreeObject("Water01");
    ASSERT_NE(water, nullptr);
    EXPECT_FALSE(InSceneQueue(*water));
    GeomObject* landscape = MainScene().GetGeomObject("Landscape01");
    ASSERT_NE(landscape, nullptr);
    // In both lists: under the water and mirrored in it.
    EXPECT_TRUE(HasSetOf(app->m_Water.GetUnderwaterCloneSets(), landscape));
    EXPECT_TRUE(InQueue(app->m_Water.GetReflectionQueue(), *landscape));
    EXPECT_EQ(app->m_Water.GetUnderwaterCloneSets().size(), 1u) << "only Landscape01 is listed here";

    // The surface is drawn without the fixed-function fog.
    RenderFrame();
    Hooks().EnableCallLog(1 << 16);
    Hooks().ClearCallLog();
    RenderFrame();
    EXPECT_NE(app->m_Water.GetCurrentReflectionTexture(), nullptr);
    EXPECT_EQ(DrawsWithTheFogOff(), 1u);
}

TEST_F(SceneWaterTest, LevelOneIsTheLowQuality)
{
    SetQuality(1, D3DPS_VERSION(2, 0));
    app->InitScene();
    EXPECT_EQ(app->m_Water.GetQuality(), ShallowWater::kQualityLow);
    EXPECT_EQ(MainScene().GetGeomObject("Water01"), nullptr);
    RenderFrame();
}

TEST_F(SceneWaterTest, TargetsThatCannotBeMadeLeaveTheSimpleWaterInTheScene)
{
    // Larger than the device makes any texture: both attempts fail.
    *app->m_Tuning.GetValue("Water.RefractionTexture.Hi.Width", 0.0f) = 8192.0f;
    app->InitScene();
    ASSERT_EQ(app->m_nWaterLevel, 2);
    EXPECT_EQ(app->m_Water.GetQuality(), ShallowWater::kQualityOff);
    GeomObject* water = MainScene().GetGeomObject("Water01");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(InSceneQueue(*water));
    EXPECT_TRUE(app->m_Water.GetUnderwaterCloneSets().empty());
    ASSERT_NE(app->m_Water.GetMixerTarget(), nullptr);
    EXPECT_EQ(WaterDiffuseTexture(), app->m_Water.GetMixerTarget()->GetTexture());
    RenderFrame();
    RenderFrame();
}

TEST_F(SceneWaterTest, WithoutItsFilesOrObjectTheWaterCopes)
{
    // No "Environment.dds" nor bump maps: null maps, the water still set up.
    app->InitScene();
    EXPECT_FALSE(app->m_pEnvironmentTexture);
    EXPECT_FALSE(app->m_pWaterBumpTextures[0]);
    EXPECT_EQ(app->m_Water.GetQuality(), ShallowWater::kQualityHigh);
    RenderFrame();

    // No "Water01": nothing of the water is set up, and frames still run.
    TearDown();
    SetUp();
    WriteMainPackWithout("Water01");
    app->InitScene();
    ASSERT_NE(MainScene().GetGeomObject("Landscape01"), nullptr);
    EXPECT_EQ(MainScene().GetGeomObject("Water01"), nullptr);
    EXPECT_TRUE(app->m_Water.GetUnderwaterCloneSets().empty());
    EXPECT_EQ(app->m_Water.GetReflectionQueue().GetCount(), 0);
    EXPECT_EQ(app->m_Water.GetMixerTarget(), nullptr);
    RenderFrame();
    RenderFrame();
}

} // namespace
