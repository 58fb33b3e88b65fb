// The shader-generator modules from the embedded resources: what they print must
// assemble (or, for the blend helpers, compile) with the shader tools.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Platform/D3DX9Shader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The first Compose in a test creates the effect manager on the main storage, and TearDown
// destroys it, so each test begins with a new manager and a new Lua state.
class MetaEffectModulesTest : public ::testing::Test {
protected:
    void TearDown() override { EffectManager::DestroyInstance(); }

    // Runs the code as the only Lua block of a meta text and returns what it printed. The Lua
    // state has to come from the manager, since its require finds the modules in the storage.
    // Names of variables that a script reads but the caller did not pass land in newNames and are
    // dropped here. A script error does not throw; it shows up as missing output.
    std::string Compose(const std::string& code, const MetaVariableSet& variables = {})
    {
        CLuaMetaText meta;
        meta.SetLuaState(&EffectManager::GetInstance(Storage::GetMainStorage())->GetLuaState());
        const std::string text = "<lua>" + code + "</lua>";
        meta.SetText(text.data(), text.size());
        meta.Parse();
        std::set<std::string> newNames;
        std::string composed;
        meta.Update(variables, newNames, composed);
        return composed;
    }

    // Cuts out the text between the CDATA markers: in "<A><![CDATA[mov r0, v0]]></A>" the marker
    // starts at 3 and is 9 long, the end is at 22, so 10 characters are taken from position 12. If
    // either marker is missing the result is empty, which callers treat as a failure.
    static std::string ShaderCode(const std::string& element)
    {
        const std::string open = "<![CDATA[";
        const size_t start = element.find(open);
        const size_t end = element.find("]]>");
        if (start == std::string::npos || end == std::string::npos)
            return {};
        return element.substr(start + open.size(), end - start - open.size());
    }

    static std::string AssemblerErrors(const std::string& code)
    {
        LPD3DXBUFFER shader = nullptr;
        LPD3DXBUFFER errors = nullptr;
        const HRESULT hr = D3DXAssembleShader(code.data(), static_cast<UINT>(code.size()), nullptr, nullptr,
                                              0, &shader, &errors);
        // The prefix keeps a failure visible even when the assembler returns no message buffer. An
        // empty result therefore means that the code assembled and nothing was reported, warnings
        // included.
        std::string text = FAILED(hr) ? "failed " : "";
        if (errors != nullptr) {
            text += static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        if (shader != nullptr)
            shader->Release();
        return text;
    }
};

TEST_F(MetaEffectModulesTest, ShaderModulesPrintElementsThatAssemble)
{
    const struct {
        const char* code;
        const char* element;
    } cases[] = {
        {"require('BumpVS') print(BumpVS(0, 1, -1))", "<VertexShader>"},
        {"require('BumpVS') print(BumpVS(1, 0, 2))", "<VertexShader>"},
        {"require('BumpPS') print(BumpPS(16, 0))", "<PixelShader>"},
        {"require('BumpPS') print(BumpPS(4, 1))", "<PixelShader>"},
        {"require('EnvironmentBumpVS') print(EnvironmentBumpVS(1))", "<VertexShader>"},
        {"require('EnvironmentBumpVS') print(EnvironmentBumpVS(0))", "<VertexShader>"},
        {"require('EnvironmentBumpPS') print(EnvironmentBumpPS())", "<PixelShader>"},
    };
    for (const auto& c : cases) {
        const std::string element = Compose(c.code);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the element opens with the expected tag. A module that fails prints nothing and is
        // caught here as well.
        EXPECT_EQ(element.rfind(c.element, 0), 0u) << c.code << "\n" << element;
        const std::string code = ShaderCode(element);
        ASSERT_FALSE(code.empty()) << c.code;
        EXPECT_EQ(AssemblerErrors(code), "") << c.code << "\n" << code;
    }
}

TEST_F(MetaEffectModulesTest, BumpVertexShaderDeclaresTexCoordSetsUpToTheHighestIndex)
{
    // The arguments are texture coordinate indices, and -1 leaves the light set out. The highest
    // index is then 1, so set 1 is declared and set 2 is not; passing 2 for the light adds both
    // the declaration and the output oT2.
    const std::string withoutLight = Compose("require('BumpVS') print(BumpVS(0, 1, -1))");
    EXPECT_NE(withoutLight.find("dcl_texcoord1"), std::string::npos);
    EXPECT_EQ(withoutLight.find("dcl_texcoord2"), std::string::npos);
    EXPECT_EQ(withoutLight.find("oT2"), std::string::npos);
    const std::string withLight = Compose("require('BumpVS') print(BumpVS(0, 1, 2))");
    EXPECT_NE(withLight.find("dcl_texcoord2"), std::string::npos);
    EXPECT_NE(withLight.find("oT2"), std::string::npos);
    EXPECT_EQ(Compose("require('BumpVS') print(VSRegister('Float2', 1, 'TexCoord'))"),
              "<Register Number='1' Type='Float2' Semantics='TexCoord'/>");
}

TEST_F(MetaEffectModulesTest, EnvironmentBumpVertexShaderReadsTheBumpSetFromTheMaterial)
{
    // No variables are passed, so the bump index reads as 0 and the shader takes the first set,
    // from v2. With index 1 a second set is declared in v3 and read instead.
    const std::string first = Compose("require('EnvironmentBumpVS') print(EnvironmentBumpVS(0))");
    EXPECT_EQ(first.find("dcl_texcoord1"), std::string::npos);
    EXPECT_NE(first.find("mov oT0.xy, v2"), std::string::npos);

    // The variable set holds a pointer to the value, so this local must live until Compose
    // returns.
    uint32_t second = 1;
    const std::string secondSet = Compose("require('EnvironmentBumpVS') print(EnvironmentBumpVS(1))",
                                          {{"BumpTexCoordIndex", &second}});
    EXPECT_NE(secondSet.find("dcl_texcoord1 v3"), std::string::npos);
    EXPECT_NE(secondSet.find("mov oT0.xy, v3"), std::string::npos);
    EXPECT_EQ(AssemblerErrors(ShaderCode(secondSet)), "");
}

TEST_F(MetaEffectModulesTest, BlendStatementsCompileWithTheBlendingFunctions)
{
    // The range goes one step past both ends: types 0 and 6 give an empty statement, and the
    // shader must still compile without it.
    for (int mixType = 0; mixType <= 6; ++mixType) {
        const std::string statement = Compose("require('PhotoshopMathFP') print(PhotoshopBlend('Diffuse', " +
                                              std::to_string(mixType) + "))");
        EXPECT_EQ(statement.empty(), mixType < 1 || mixType > 5) << mixType;
        // The generated functions come first because HLSL needs them declared before main uses
        // them. The two conversion round trips call the colour helpers in every shader, whichever
        // of them the blend statement itself needs.
        const std::string source =
            Compose("require('PhotoshopMathFP') print(BlendingModesPS())") +
            "float4 MaterialDiffuse;\n"
            "float4 main(float4 color : COLOR0) : COLOR\n{\n"
            "    float4 Diffuse = color;\n    " +
            statement + "    Diffuse.rgb = LinearToSRGB(SRGBToLinear(Diffuse.rgb));\n" +
            "    Diffuse.rgb = YUVToRGB(RGBToYUV(Diffuse.rgb));\n    return Diffuse;\n}\n";
        LPD3DXBUFFER shader = nullptr;
        LPD3DXBUFFER errors = nullptr;
        LPD3DXCONSTANTTABLE constants = nullptr;
        const HRESULT hr = D3DXCompileShader(source.data(), static_cast<UINT>(source.size()), nullptr,
                                             nullptr, "main", "ps_2_0", 0, &shader, &errors, &constants);
        std::string messages;
        if (errors != nullptr) {
            messages = static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        // The result code decides, not the message text, because a successful compile may still
        // return warnings in the error buffer.
        EXPECT_TRUE(SUCCEEDED(hr)) << mixType << "\n" << messages << "\n" << source;
        if (shader != nullptr)
            shader->Release();
        if (constants != nullptr)
            constants->Release();
    }
}

} // namespace
