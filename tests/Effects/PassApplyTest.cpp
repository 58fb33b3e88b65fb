// Applying passes and techniques, read through the reference device's call log.
#include "EffectTestSupport.h"

#include "Engine/Graphics/DXUtil.h"
#include "Platform/D3DX9Shader.h"

namespace {

using namespace EffectsTest;

class PassApplyTest : public EffectTest {
protected:
    // The (stage, state, value) triples that reached the device.
    static std::vector<std::vector<uint64_t>> StageStates()
    {
        return CallArgs(D3D9Call::SetTextureStageState);
    }
    // Searches the calls logged since the last StartCallLog, so a state the cache held back counts
    // as absent even if the device already has that value.
    static bool HasStageState(DWORD stage, DWORD state, DWORD value)
    {
        for (const auto& args : StageStates())
            if (args[0] == stage && args[1] == state && args[2] == value)
                return true;
        return false;
    }

    // Assembles the shared pixel shader source and creates a new shader object on each call. The
    // caller owns the returned reference and must release it.
    IDirect3DPixelShader9* MakePixelShader()
    {
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXAssembleShader(kPixelAssembler, static_cast<UINT>(strlen(kPixelAssembler)), nullptr,
                                     nullptr, 0, &code, nullptr),
                  S_OK);
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
                  S_OK);
        // The device keeps its own copy of the byte code, so the buffer can go as soon as the
        // shader exists.
        code->Release();
        return shader;
    }
};

// The stages a pass sets up, in the order they are added, and the one stage its apply should then
// disable.
struct StageCase {
    std::vector<DWORD> stages;
    int disabledStage; // -1: none
};

class PassStageDisableTest : public PassApplyTest, public ::testing::WithParamInterface<StageCase> {};

// The pass has to end the texture cascade itself: both operations of the stage after its highest
// are disabled and that stage's texture is removed, while the other stages are left alone.
TEST_P(PassStageDisableTest, DisablesTheStageAfterTheHighestUsed)
{
    Pass pass;
    for (DWORD stage : GetParam().stages)
        pass.AddTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE, nullptr);
    // Every stage enabled and textured first, so that a disable has to reach the device.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    for (DWORD stage = 0; stage < 8; ++stage) {
        manager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        manager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        manager->SetTexture(stage, texture);
    }
    // Logging starts after the preparation, so the calls found below all come from the apply.
    StartCallLog();
    pass.Apply();
    const int disabled = GetParam().disabledStage;
    for (DWORD stage = 0; stage < 8; ++stage) {
        // The stage is cast to int so that -1 matches no stage, instead of being turned into a
        // large unsigned number.
        const bool expected = static_cast<int>(stage) == disabled;
        EXPECT_EQ(HasStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE), expected) << stage;
        EXPECT_EQ(HasStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE), expected) << stage;
    }
    const auto textures = CallArgs(D3D9Call::SetTexture);
    if (disabled < 0) {
        EXPECT_TRUE(textures.empty());
    } else {
        // One SetTexture call with a null pointer, at the disabled stage. Textures of the stages
        // above it may stay bound, as a disabled stage ends the cascade.
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_EQ(textures[0][0], static_cast<uint64_t>(disabled));
        EXPECT_EQ(textures[0][1], 0u);
    }
    // All stages are unbound before the test gives up its reference, so that no binding to this
    // texture is carried past the test.
    for (DWORD stage = 0; stage < 8; ++stage)
        manager->SetTexture(stage, nullptr);
    texture->Release();
}

// An empty pass disables stage 0. Stages 0 and 1 in either order disable stage 2, which shows that
// the highest number counts and not the last one added. Stage 7 is the last of the eight, so
// nothing is left to disable.
INSTANTIATE_TEST_SUITE_P(Stages, PassStageDisableTest,
                         ::testing::Values(StageCase{{}, 0}, StageCase{{0, 1}, 2}, StageCase{{1, 0}, 2},
                                           StageCase{{7}, -1}));

TEST_F(PassApplyTest, StatesGoThroughTheCacheAndVariablesAreReadAtEachApply)
{
    Pass pass;
    auto factor = std::make_shared<EffectVariable>("TextureFactor", "E");
    factor->SetDWORD(0x80808080);
    // The literal 0 is passed along with a variable, and the value that reaches the device is the
    // variable's.
    pass.AddRenderState(D3DRS_TEXTUREFACTOR, 0, factor);
    pass.AddRenderState(D3DRS_ALPHABLENDENABLE, 1, nullptr);
    StartCallLog();
    pass.Apply();
    EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), 0x80808080u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 1u);
    // The count after the first apply is the baseline: the second apply repeats the same values
    // and must add nothing to it.
    const size_t first = Calls(D3D9Call::SetRenderState);
    pass.Apply();
    EXPECT_EQ(Calls(D3D9Call::SetRenderState), first) << "unchanged states reach the device once";
    // The pass shares the variable with the test, so a value set after AddRenderState is picked up
    // by the next apply without rebuilding the pass.
    factor->SetDWORD(0x01020304);
    pass.Apply();
    EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), 0x01020304u);
}

TEST_F(PassApplyTest, UnchangedTexturesAndShadersMakeNoDeviceCall)
{
    // The pass binds a texture through a variable as well as a vertex shader with its declaration,
    // so one repeated apply covers every kind of binding checked below.
    ASSERT_TRUE(LoadPass(std::string("<Stage><Texture Value='Variable:Diffuse'/></Stage>") +
                         "<VertexShader>" + kPositionDeclaration + "<Code><![CDATA[" + kVertexAssembler +
                         "]]></Code></VertexShader>"))
        << AllMessages();
    Technique& technique = effect.GetTechnique(0);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    technique.SetTexture("Diffuse", texture);
    // This apply makes the bindings. The log starts after it, so only the repeated apply is
    // measured.
    technique.ApplyPass(0);
    StartCallLog();
    technique.ApplyPass(0);
    for (const D3D9Call call : {D3D9Call::SetTexture, D3D9Call::SetPixelShader, D3D9Call::SetVertexShader,
                                D3D9Call::SetVertexDeclaration})
        EXPECT_EQ(Calls(call), 0u) << static_cast<int>(call);
    // A binding made behind another's back is made again: the FVF makes the declaration unknown.
    manager->SetFVF(D3DFVF_XYZ);
    // FVF and vertex declaration replace each other on a Direct3D 9 device. If the cache still
    // believed the old declaration was bound, this apply would skip it and draw with the wrong
    // vertex layout.
    StartCallLog();
    technique.ApplyPass(0);
    EXPECT_EQ(Calls(D3D9Call::SetVertexDeclaration), 1u);
    manager->SetTexture(0, nullptr);
    texture->Release();
}

// Each variant carries the selector value it is meant for. A variant without a selector matches
// any value, so it belongs at the end as the default.
TEST_F(PassApplyTest, PixelVariantsAreChosenBySelectorWithALastDefault)
{
    IDirect3DPixelShader9* shaders[3] = {MakePixelShader(), MakePixelShader(), MakePixelShader()};
    auto selector = std::make_shared<EffectVariable>("SpecularPow", "E");
    Pass pass;
    pass.AddPixelShader(shaders[0], 0, selector);
    pass.AddPixelShader(shaders[1], 1, selector);
    // The 0 means nothing here, as there is no selector to compare it with. The variant is reached
    // when the two before it do not match.
    pass.AddPixelShader(shaders[2], 0, nullptr);
    struct Case {
        DWORD value;
        int chosen;
    };
    // Value 1 picks shader 1, value 0 picks shader 0, and 5 matches neither and falls through to
    // shader 2. Consecutive cases choose different shaders; a repeated choice would be held back
    // by the cache and leave the log empty.
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{5, 2}}) {
        *selector = EffectVariable("SpecularPow", "E");
        selector->SetDWORD(c.value);
        StartCallLog();
        pass.Apply();
        const auto set = CallArgs(D3D9Call::SetPixelShader);
        ASSERT_EQ(set.size(), 1u);
        // The log stores arguments as 64-bit integers, so the shader pointer is compared by its
        // address.
        EXPECT_EQ(set[0][0], reinterpret_cast<uintptr_t>(shaders[c.chosen])) << c.value;
    }
    for (IDirect3DPixelShader9* shader : shaders)
        shader->Release();
}

// Constants belong to a shader. When no variant is chosen, the apply clears the pixel shader and
// skips the upload, although a constant has been added to the pass.
TEST_F(PassApplyTest, NoMatchingPixelVariantSetsNoShaderAndNoConstants)
{
    Pass pass;
    auto constant = std::make_shared<EffectVariable>("C", "E");
    pass.AddPixelShaderConstant(0, SCTFloat4, constant, 1);
    // A shader bound first, so that taking it away has to reach the device.
    IDirect3DPixelShader9* bound = MakePixelShader();
    manager->SetPixelShader(bound);
    // The device holds its own reference to a bound shader, so the test can drop its one now; the
    // shader stays alive until the pass unbinds it.
    bound->Release();
    StartCallLog();
    pass.Apply();
    const auto set = CallArgs(D3D9Call::SetPixelShader);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0][0], 0u);
    EXPECT_EQ(Calls(D3D9Call::SetPixelShaderConstantF), 0u);
}

// Shader, declaration, constants and the reset of the coordinate indices all hang on a vertex
// variant being there. Unlike the pixel shader, a missing vertex shader is not even cleared.
TEST_F(PassApplyTest, PassWithoutVertexVariantLeavesVertexProcessingAlone)
{
    Pass pass;
    pass.AddVertexShaderConstant(0, SCTFloat4, std::make_shared<EffectVariable>("C", "E"), 1);
    StartCallLog();
    pass.Apply();
    EXPECT_EQ(Calls(D3D9Call::SetVertexShader), 0u);
    EXPECT_EQ(Calls(D3D9Call::SetVertexDeclaration), 0u);
    EXPECT_EQ(Calls(D3D9Call::SetVertexShaderConstantF), 0u);
    EXPECT_FALSE(HasStageState(1, D3DTSS_TEXCOORDINDEX, 1));
}

// A pass without shaders after one with shaders: the pixel shader goes with the pass, the
// vertex shader is the caller's to take away, as the fixed-function draws do before they draw.
TEST_F(PassApplyTest, ShadersOfAPassAreGoneForTheNextFixedFunctionDraw)
{
    ASSERT_TRUE(LoadPass(std::string("<VertexShader>") + kPositionDeclaration + "<Code><![CDATA[" +
                         kVertexAssembler + "]]></Code></VertexShader>"))
        << AllMessages();
    // This is a copy, so the pixel shader added next does not become part of the effect's own
    // pass.
    Pass shaderPass = effect.GetTechnique(0).GetPass(0);
    IDirect3DPixelShader9* pixelShader = MakePixelShader();
    shaderPass.AddPixelShader(pixelShader, 0, nullptr);
    // The test drops its reference while the pass is still to be applied, so the pass has to hold
    // one of its own.
    pixelShader->Release();
    const Pass fixedFunctionPass;

    // The shaders the device holds at each draw, replayed from the call log.
    const auto shadersAtDraws = [] {
        // All bits set stands for a shader not yet set within the log. It differs from 0, a shader
        // explicitly cleared, so a draw that relied on earlier state would fail the comparison.
        uint64_t bound[2] = {~0ull, ~0ull};
        std::vector<std::pair<uint64_t, uint64_t>> draws;
        for (const auto& record : Hooks().CallLog()) {
            // Slot 0 follows the vertex shader and slot 1 the pixel shader. Each draw then records
            // whatever the two slots hold at that moment.
            if (record.call == D3D9Call::SetVertexShader || record.call == D3D9Call::SetPixelShader)
                bound[record.call == D3D9Call::SetVertexShader ? 0 : 1] = record.args[0];
            if (record.call == D3D9Call::DrawPrimitiveUP)
                draws.emplace_back(bound[0], bound[1]);
        }
        return draws;
    };
    const RECT rect{0, 0, 4, 4};
    StartCallLog();
    shaderPass.Apply();
    // The pass has just bound both shaders, so the zeros expected at the draw can only come from
    // DrawRect clearing them itself.
    DXUtil::DrawRect(device, rect, nullptr, 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(shadersAtDraws(), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));

    // Binds the shaders again, before the log restarts, so that the next apply has a pixel shader
    // to remove.
    shaderPass.Apply();
    StartCallLog();
    fixedFunctionPass.Apply();
    EXPECT_EQ(CallTexts(D3D9Call::SetPixelShader), (std::vector<std::string>{"SetPixelShader(0)"}));
    EXPECT_EQ(Calls(D3D9Call::SetVertexShader), 0u) << "left to the caller";
    DXUtil::DrawRect(device, rect, nullptr, 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // The pixel shader was cleared by the pass and the vertex shader by DrawRect. Both clears have
    // to come before the draw for the pair to be zero.
    EXPECT_EQ(shadersAtDraws(), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));
    // Removes the declaration that the shader pass bound through the manager.
    manager->SetVertexDeclaration(nullptr);
}

TEST_F(PassApplyTest, MatrixArrayUploadsFourRegistersPerMatrixInUse)
{
    // Room is declared for 4 matrices from register 8 on, but the number uploaded follows the
    // count set later, not ArraySize.
    ASSERT_TRUE(LoadPass(std::string("<VertexShaderConstant Type='MatrixArray' ArraySize='4' "
                                     "Value='Variable:Bones' Register='8'/>") +
                         "<VertexShader>" + kPositionDeclaration + "<Code><![CDATA[" + kVertexAssembler +
                         "]]></Code></VertexShader>"))
        << AllMessages();
    Technique& technique = effect.GetTechnique(0);
    // Stage 3 is moved off its default index first; otherwise the cache would see no change and
    // the reset would not show up in the log.
    manager->SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 0);
    StartCallLog();
    technique.ApplyPass(0);
    EXPECT_EQ(Calls(D3D9Call::SetVertexShaderConstantF), 0u) << "count 0 uploads nothing";
    EXPECT_TRUE(HasStageState(3, D3DTSS_TEXCOORDINDEX, 3)) << "a vertex shader resets the coordinate indices";

    const D3DMATRIX bones[3] = {};
    technique.SetMatrixArray("Bones", bones, 3);
    // Unbound again, so that the next apply has to bind them.
    manager->SetVertexShader(nullptr);
    manager->SetVertexDeclaration(nullptr);
    StartCallLog();
    technique.ApplyPass(0);
    const auto uploads = CallArgs(D3D9Call::SetVertexShaderConstantF);
    ASSERT_EQ(uploads.size(), 1u);
    // Three matrices of four registers give a count of 12 in one upload, filling registers 8 to
    // 19. The fourth declared matrix is not sent.
    EXPECT_EQ(uploads[0][0], 8u);
    EXPECT_EQ(uploads[0][2], 12u);
    EXPECT_EQ(Calls(D3D9Call::SetVertexShader), 1u);
    EXPECT_EQ(Calls(D3D9Call::SetVertexDeclaration), 1u);
}

// The callback runs before the index is checked, so code hooked there must not assume that a pass
// follows. With one pass, -1 and 1 are the nearest invalid indices on either side.
TEST_F(PassApplyTest, ApplyPassOutOfRangeRunsOnlyTheCallback)
{
    ASSERT_TRUE(LoadPass("<RenderState State='ZEnable' Value='False'/>"));
    Technique& technique = effect.GetTechnique(0);
    int calls = 0;
    technique.SetPreApplyCallback([&calls](Technique&) { ++calls; });
    StartCallLog();
    technique.ApplyPass(-1);
    technique.ApplyPass(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(AllCalls(), 0u);
    technique.ApplyPass(0);
    EXPECT_EQ(calls, 3);
    EXPECT_GT(AllCalls(), 0u);
}

TEST_F(PassApplyTest, RequiredVertexDataMapsSemanticNames)
{
    Pass pass;
    pass.SetRequiredVertexData({"Normal", "Tangent"});
    // Two names set two bits, 1 and 3. Bit 0, the position, is not added on its own account.
    EXPECT_EQ(pass.GetRequiredVertexData().to_ulong(), 0b01010u);
    EXPECT_TRUE(pass.NeedsTangents());
    Pass other;
    other.SetRequiredVertexData({"Texcoord"});
    EXPECT_EQ(other.GetRequiredVertexData().to_ulong(), 0b00001u) << "unknown names count as Position";
}

// A technique without passes has nothing to try on the device, so it is accepted without a
// ValidateDevice call.
TEST_F(PassApplyTest, ChooseTechniqueTakesAPasslessTechniqueWithoutValidation)
{
    ASSERT_TRUE(Load("<Effect><Name>E</Name><Technique><Name>Empty</Name></Technique></Effect>"));
    StartCallLog();
    EXPECT_EQ(effect.ChooseTechnique().GetName(), "Empty");
    EXPECT_EQ(Calls(D3D9Call::ValidateDevice), 0u);
}

TEST_F(PassApplyTest, ChooseTechniqueSkipsTechniquesThatFailValidationAndRestoresStates)
{
    ASSERT_TRUE(
        Load("<Effect><Name>E</Name>"
             "<Technique><Name>A</Name><Pass><RenderState State='FogEnable' Value='True'/></Pass></Technique>"
             "<Technique><Name>B</Name><Pass/></Technique></Effect>"));
    // The single injected failure hits the trial of A. B is then validated normally and chosen.
    Hooks().FailNext(D3D9Call::ValidateDevice, E_FAIL);
    EXPECT_EQ(effect.ChooseTechnique().GetName(), "B");
    // A's pass turned fog on for its trial. Leaving it on would leak a rejected technique's state
    // into later draws.
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 0u) << "the trial's states are restored";

    // Both trials fail this time. The caller still gets a reference to a technique, an empty one,
    // so it has to look at the pass count and not for a null.
    Hooks().FailNext(D3D9Call::ValidateDevice, E_FAIL, 2);
    const Technique& none = effect.ChooseTechnique();
    EXPECT_EQ(none.GetPassCount(), 0);
    EXPECT_NE(NewLogText().find("Error: Can't find valid technique in effect E\n"), std::string::npos);
}

// A device without MODULATE2X: the effect falls back to its next technique on the
// device's own answer, with nothing injected.
class NoModulate2xEffectTest : public PassApplyTest {
protected:
    // Changes the reference device's description for this fixture.
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        // Clears this one capability bit and leaves the other texture operations available, so
        // Modulate in the second technique still validates.
        config.adapters[0].caps.TextureOpCaps &= ~D3DTEXOPCAPS_MODULATE2X;
    }
};

// Both techniques load without trouble. Doubled is dropped when the device refuses its pass, and
// the choice then moves on to Plain in document order.
TEST_F(NoModulate2xEffectTest, ChooseTechniqueFollowsTheDevicesTextureOperations)
{
    ASSERT_TRUE(Load("<Effect><Name>E</Name>"
                     "<Technique><Name>Doubled</Name><Pass><Stage>"
                     "<TextureStageState State='ColorOp' Value='Modulate2x'/></Stage></Pass></Technique>"
                     "<Technique><Name>Plain</Name><Pass><Stage>"
                     "<TextureStageState State='ColorOp' Value='Modulate'/></Stage></Pass></Technique>"
                     "</Effect>"));
    EXPECT_EQ(effect.ChooseTechnique().GetName(), "Plain");
}

} // namespace
