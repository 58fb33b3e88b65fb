// The scene's materials: built from the pack's records, and renewed in the tuning
// control when effect files are reloaded.
#include "MaterialTestFixture.h"

#include "Engine/Utils/TuningControl/TuningControl.h"

using MaterialTest::MaterialFixture;

namespace {

class SceneMaterialsTest : public MaterialFixture {
protected:
    void AddTunedEffect()
    {
        AddEffect("tuned.xml", "<Effect><Name>BasicTuned</Name><Condition/><Technique><Name>T</Name><Pass>"
                               "<PixelShaderConstant Register='0' Type='Float4' Value='Variable:Glow' "
                               "ParamX='GlowX'/></Pass></Technique></Effect>");
    }
};

TEST_F(SceneMaterialsTest, OneMaterialPerRecordUnderItsName)
{
    AddTunedEffect();
    *pack.add_material() = Record("Stone");
    *pack.add_material() = Record("Bark");
    scene->BuildMaterials(pack, images);
    EXPECT_EQ(scene->GetMaterialCount(), 2u);
    ASSERT_NE(scene->GetMaterial("Bark"), nullptr);
    EXPECT_EQ(scene->GetMaterial("Bark")->GetName(), "Bark");
    EXPECT_EQ(scene->GetMaterial("Moss"), nullptr);
}

TEST_F(SceneMaterialsTest, ReloadCallsEveryHandlerAndRegistersTheMaterialParametersAgain)
{
    AddTunedEffect();
    *pack.add_material() = Record("Bump_Rock_1");
    scene->BuildMaterials(pack, images);
    TuningControl control;
    int calls = 0;
    control.AddHandler("Grass.Density", [&calls](float) { ++calls; });
    ASSERT_EQ(calls, 1);

    // Without a tuning control the scene has nothing to renew.
    EffectManager::PeekInstance()->NotifyEffectUpdated(std::make_shared<Effect>());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(control.HasParameter("Scene.Materials.Bump_Rock_1.GlowX"));

    scene->SetTuningControl(&control);
    EffectManager::PeekInstance()->NotifyEffectUpdated(std::make_shared<Effect>());
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(control.HasParameter("Scene.Materials.Bump_Rock_1.GlowX"));

    // Bump materials are also reached through the linked group name.
    Technique* technique = scene->GetMaterial("Bump_Rock_1")->GetTechnique();
    ASSERT_NE(technique, nullptr);
    control.NotifyChange("BumpMaterials.Rock.GlowX", 0.5f);
    EXPECT_EQ(technique->GetVariable("Glow")->GetVector()->x, 0.5f);
}

} // namespace
