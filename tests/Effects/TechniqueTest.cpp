// Technique variables: copies, setters by name, tuning handlers.
#include "EffectTestSupport.h"

#include "Engine/Utils/TuningControl/TuningControl.h"

namespace {

using namespace EffectsTest;

class TechniqueTest : public EffectTest {
protected:
    // The base set-up runs first because loading the pass needs what it prepares. The pass has one
    // variable with a tuning name, Tint, and one without, TextureFactor.
    void SetUp() override
    {
        EffectTest::SetUp();
        ASSERT_TRUE(
            LoadPass("<PixelShaderConstant Type='Float4' Value='Variable:Tint' ParamX='TintX' "
                     "Register='0'/><RenderState State='TextureFactor' Value='Variable:TextureFactor'/>"))
            << AllMessages();
    }
};

TEST_F(TechniqueTest, CopyOwnsItsVariablesAndItsPassesReadThem)
{
    Technique& source = effect.GetTechnique(0);
    source.SetDWORD("TextureFactor", 1);
    // Copying has to duplicate the variables and also point the copied passes at the duplicates.
    // With only the first step, applying the copy would still read the source's value.
    Technique copy = source;
    EXPECT_NE(copy.GetId(), source.GetId());
    copy.SetDWORD("TextureFactor", 2);
    EXPECT_EQ(*source.GetVariable("TextureFactor")->GetDWORD(), 1u);

    // Applying in turn shows 1 and then 2 on the device, so each technique reads its own variable.
    source.ApplyPass(0);
    EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), 1u);
    copy.ApplyPass(0);
    EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), 2u);
    // Compares pointers, not values: the copied render state refers to the very variable the copy
    // returns by name.
    EXPECT_EQ(copy.GetPass(0).GetRenderStates()[0].variable, copy.GetVariable("TextureFactor"));
}

TEST_F(TechniqueTest, CopiesOfTheEffectAreIndependent)
{
    Effect copy = effect;
    copy.GetTechnique(0).SetVector("Tint", D3DXVECTOR4(1, 2, 3, 4));
    // The source's Tint has never been given a value, so its type is still undefined; a shared
    // variable would show the vector type here.
    EXPECT_EQ(effect.GetTechnique(0).GetVariable("Tint")->GetType(), TVUndefined);
    EXPECT_EQ(copy.GetTechnique(0).GetVariable("Tint")->GetVector()->w, 4.0f);
}

TEST_F(TechniqueTest, IdsAreNewAfterClearAndAssignment)
{
    Technique a;
    Technique b;
    const int first = a.GetId();
    EXPECT_NE(first, b.GetId());
    a.Clear();
    EXPECT_NE(a.GetId(), first);
    const int cleared = a.GetId();
    // Assignment takes neither the source's id nor keeps the old one, so an id remembered from
    // before cannot match the new content.
    a = b;
    EXPECT_NE(a.GetId(), cleared);
    EXPECT_NE(a.GetId(), b.GetId());
}

TEST_F(TechniqueTest, SettingAnUnknownNameIsLoggedAndChangesNothing)
{
    Technique& technique = effect.GetTechnique(0);
    technique.SetDWORD("Missing", 3);
    EXPECT_NE(NewLogText().find("Error: Can't find variable \"Missing\" in effect \"E\"\n"),
              std::string::npos);
    // The setter does not create a variable under the unknown name.
    EXPECT_EQ(technique.GetVariables().count("Missing"), 0u);
}

TEST_F(TechniqueTest, VariableReferencesKeepTheFirstTuningNamesAndRecordPasses)
{
    Technique technique;
    technique.AddVariableReference("V", 0, "A", "", "", "");
    // A second reference to the same name adds pass 2 but does not replace the tuning name A. Pass
    // 1 was not mentioned and stays unused.
    technique.AddVariableReference("V", 2, "B", "", "", "");
    EXPECT_EQ(technique.GetVariables().at("V").tuningNames[0], "A");
    EXPECT_TRUE(technique.IsVariableUsedInPass(2, "V"));
    EXPECT_FALSE(technique.IsVariableUsedInPass(1, "V"));
    EXPECT_FALSE(technique.IsVariableUsed("W"));
}

TEST_F(TechniqueTest, TuningHandlerChangesOnlyItsComponent)
{
    TuningControl control;
    Technique& technique = effect.GetTechnique(0);
    technique.SetVector("Tint", D3DXVECTOR4(1, 2, 3, 4));
    *control.GetValue("Materials.M.TintX", 0.5f) = 0.5f;
    // Binding applies the value the control already holds: x goes from 1 to 0.5 while y stays 2.
    // The prefix and the tuning name form the full key, Materials.M.TintX.
    technique.BindOwnTuningParameters(control, "Materials.M.");
    // The pass gave a tuning name for x alone, so no parameter appears for the other components.
    EXPECT_FALSE(control.HasParameter("Materials.M.TintY"));
    const D3DXVECTOR4* tint = technique.GetVariable("Tint")->GetVector();
    EXPECT_EQ(tint->x, 0.5f);
    EXPECT_EQ(tint->y, 2.0f);

    // The resolver form looks the variable up in whatever technique it is given.
    Technique copy = technique;
    Technique* target = &copy;
    // The resolver captures target by reference and is asked again at each change, so redirecting
    // target needs no new binding.
    technique.BindTuningParameters([&target]() { return target; }, control, "Other.");
    control.NotifyChange("Other.TintX", 7.0f);
    EXPECT_EQ(copy.GetVariable("Tint")->GetVector()->x, 7.0f);
    EXPECT_EQ(technique.GetVariable("Tint")->GetVector()->x, 0.5f);
    // With no technique to resolve, the change is ignored and the copy keeps 7.
    target = nullptr;
    control.NotifyChange("Other.TintX", 9.0f);
    EXPECT_EQ(copy.GetVariable("Tint")->GetVector()->x, 7.0f);
}

TEST_F(TechniqueTest, PrintVariablesFramesEachVariable)
{
    effect.GetTechnique(0).PrintVariables();
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Variables========================= \n"), std::string::npos);
    EXPECT_NE(log.find(">>> Tint >>>"), std::string::npos);
    EXPECT_NE(log.find("================================== \n"), std::string::npos);
}

} // namespace
