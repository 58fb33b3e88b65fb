// D3DXCreateEffect and ID3DXEffect over the two built-in water effects and small texts.
#include "Platform/D3DX9.h"
#include "Platform/Files/Resources.h"

#include "Platform/D3D9/D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using D3D9Test::Com;

const char* const kFiles[] = {"water.fx", "MarlowenWater.fx"};
// The place in this array is the option's bit: 1 specular planar texture, 2 specular light, 4
// refraction, 8 reflection depth. The tests write these bits as plain numbers, so a new order here
// would change what they ask for.
const char* const kOptions[] = {"USE_SPECULAR_PLANAR_TEXTURE", "USE_SPECULAR_LIGHTSOURCE",
                                "USE_REFRACTION_TEXTURE", "USE_REFLECTION_DEPTH_TEXTURE"};

std::string ResourceText(const char* name)
{
    // A null module means the running executable, so the effect files must be linked into the test
    // program as RCDATA under these names.
    HRSRC found = FindResourceA(nullptr, name, RT_RCDATA);
    EXPECT_NE(found, nullptr) << name;
    if (found == nullptr)
        return {};
    // Resource data has no terminating zero, so the length has to come from SizeofResource. The
    // string is a copy and does not depend on the resource afterwards.
    return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                       SizeofResource(nullptr, found));
}

// The macro list the pond builds: the options whose bit is set, each with an empty
// definition, then the terminating entry.
std::vector<D3DXMACRO> Macros(unsigned optionBits)
{
    // Macros(5), with bits 0 and 2 set, gives USE_SPECULAR_PLANAR_TEXTURE, USE_REFRACTION_TEXTURE
    // and the end entry. The entries point at string literals, so they stay valid after the
    // return.
    std::vector<D3DXMACRO> macros;
    for (unsigned i = 0; i < 4; ++i)
        if (optionBits & (1u << i))
            macros.push_back({kOptions[i], ""});
    // D3DX is given no count and reads until a null name, so this entry is needed even when no
    // option is set.
    macros.push_back({nullptr, nullptr});
    return macros;
}

// Adds to the device fixture the ways to build an effect and to ask where a shader constant lives.
// Create returns its result instead of checking it, so the same path serves the tests that want
// success and those that want a fault.
class EffectTest : public D3D9Test::DeviceTest {
protected:
    HRESULT Create(const std::string& text, unsigned optionBits, Com<ID3DXEffect>& effect)
    {
        const std::vector<D3DXMACRO> macros = Macros(optionBits);
        Com<ID3DXBuffer> errorBuffer;
        // The text goes in with its length, so it needs no terminating zero. No include handler is
        // passed, which the IncludeWithoutHandler case relies on.
        const HRESULT hr = D3DXCreateEffect(device.get(), text.data(), static_cast<UINT>(text.size()),
                                            macros.data(), nullptr, 0, nullptr, &effect, &errorBuffer);
        // Replaced on each call, and emptied when there is no buffer, so messages of an earlier
        // effect do not show up in a later failure.
        errors = errorBuffer ? static_cast<const char*>(errorBuffer->GetBufferPointer()) : "";
        return hr;
    }
    HRESULT CreateWater(const char* file, unsigned optionBits, Com<ID3DXEffect>& effect)
    {
        return Create(ResourceText(file), optionBits, effect);
    }

    // Where a compiled function of the file puts one of its constants.
    D3DXCONSTANT_DESC ConstantOf(const char* file, unsigned optionBits, const char* entry,
                                 const char* profile, const char* name)
    {
        // The function is compiled by itself from the same text and macros, and the register is
        // read from its constant table. The answer fits an effect only if that effect was made
        // from the same file with the same option bits.
        const std::string text = ResourceText(file);
        const std::vector<D3DXMACRO> macros = Macros(optionBits);
        Com<ID3DXBuffer> code, errorBuffer;
        Com<ID3DXConstantTable> table;
        D3DXCONSTANT_DESC desc{};
        // On the way in this is the number of descriptions desc has room for.
        UINT count = 1;
        EXPECT_EQ(D3DXCompileShader(text.data(), static_cast<UINT>(text.size()), macros.data(), nullptr,
                                    entry, profile, 0, &code, &errorBuffer, &table),
                  S_OK);
        // Without a table the zeroed description is returned. The failed compile has been recorded
        // by then, so the test fails but does not crash here.
        if (table)
            EXPECT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, name), &desc, &count), S_OK)
                << name;
        return desc;
    }

    // Error text of the latest Create, empty if it gave none.
    std::string errors;
};

TEST_F(EffectTest, BothWaterFilesCompileUnderEveryOptionCombination)
{
    // Four option bits make 16 combinations, so the inner loop tries each of them for each file.
    for (const char* file : kFiles)
        for (unsigned bits = 0; bits < 16; ++bits) {
            SCOPED_TRACE(testing::Message() << file << " options " << bits);
            Com<ID3DXEffect> effect;
            ASSERT_EQ(CreateWater(file, bits, effect), S_OK) << errors;
            UINT passes = 0;
            ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
            // Bit 2 is the specular light: bits 6 contains it and expects two passes, bits 5 does
            // not and expects one.
            EXPECT_EQ(passes, (bits & 2u) ? 2u : 1u); // the specular light adds a pass
            EXPECT_EQ(effect->End(), S_OK);
        }
}

TEST_F(EffectTest, SpecularLightPassAddsOntoTheWater)
{
    Com<ID3DXEffect> effect;
    // Option 2 alone, since the second pass exists only with the specular light.
    ASSERT_EQ(CreateWater("MarlowenWater.fx", 2u, effect), S_OK) << errors;
    auto& hooks = Platform::GetD3D9TestHooks();
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    ASSERT_EQ(passes, 2u);
    std::vector<std::string> calls[2];
    for (UINT pass = 0; pass < 2; ++pass) {
        // The log is on from just before BeginPass until it has been read, so states set by Begin,
        // EndPass or End are not collected.
        hooks.EnableCallLog();
        ASSERT_EQ(effect->BeginPass(pass), S_OK);
        // Calls other than SetRenderState are left out, so changes to how shaders or constants are
        // bound do not disturb the comparison.
        for (const Platform::D3D9CallRecord& record : hooks.CallLog())
            if (record.call == Platform::D3D9Call::SetRenderState)
                calls[pass].push_back(record.ToString());
        hooks.DisableCallLog();
        EXPECT_EQ(effect->EndPass(), S_OK);
    }
    // State 27 is D3DRS_ALPHABLENDENABLE and 15 is D3DRS_ALPHATESTENABLE: the first pass turns
    // both off and draws opaque. The lists are compared in order, so the order of the states
    // counts as well.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"SetRenderState(27, 0)", "SetRenderState(15, 0)"}));
    // AlphaBlendEnable TRUE, AlphaTestEnable FALSE, SrcBlend ONE, DestBlend ONE.
    EXPECT_EQ(calls[1], (std::vector<std::string>{"SetRenderState(27, 1)", "SetRenderState(15, 0)",
                                                  "SetRenderState(19, 2)", "SetRenderState(20, 2)"}));
    EXPECT_EQ(effect->End(), S_OK);
}

// Every semantic the pond asks for.
const char* const kPondSemantics[] = {"TextureDiffuse",
                                      "TextureBump",
                                      "TextureBump1",
                                      "TextureBump2",
                                      "TextureSpecular",
                                      "TextureEnvironment",
                                      "TextureReflection",
                                      "TextureRefraction",
                                      "TextureDepth",
                                      "TextureReflectionDepth",
                                      "MatrixWorld",
                                      "MatrixWorldView",
                                      "MatrixWorldViewProjection",
                                      "BumpTexCoordDispl1",
                                      "BumpTexCoordDispl2",
                                      "BumpTexCoordDispl3",
                                      "BumpTexCoordTile",
                                      "BumpCorrection",
                                      "RefractExpansionVertex",
                                      "RefractDisplVertex",
                                      "RefractIntensityPixel",
                                      "RefractDepth",
                                      "RefractFogColor",
                                      "RefractShadeColor",
                                      "RefractAttenuation",
                                      "ReflectIntensityVertex",
                                      "ReflectIntensityPixel",
                                      "ReflectShadeColor",
                                      "ProjectionScale",
                                      "ProjectionShift",
                                      "FresnelPow",
                                      "BumpAttenuationMin",
                                      "BumpAttenuationMax",
                                      "EyePosition",
                                      "FogDensity",
                                      "FogDensity2",
                                      "FogColor",
                                      "LightPosition",
                                      "LightColor",
                                      "SpecularPower",
                                      "SpecularLevel",
                                      "SpecularIntensityPixel",
                                      "ReflectionContrast",
                                      "ReflectionBrightness",
                                      "PlanarVsCubemapFactor"};

// The semantics a water file declares under a set of options.
std::set<std::string> DeclaredSemantics(const std::string& file, unsigned optionBits)
{
    // Both files declare these 19 under any options; the blocks below add to them by file and by
    // bit. MarlowenWater.fx with bits 6 comes to 19 + 5 + 4 + 5 = 33 semantics.
    std::set<std::string> declared = {"TextureDiffuse",
                                      "TextureBump",
                                      "TextureEnvironment",
                                      "TextureReflection",
                                      "MatrixWorldViewProjection",
                                      "MatrixWorld",
                                      "EyePosition",
                                      "BumpTexCoordDispl1",
                                      "BumpTexCoordDispl2",
                                      "BumpTexCoordDispl3",
                                      "BumpTexCoordTile",
                                      "ReflectIntensityPixel",
                                      "ReflectShadeColor",
                                      "FresnelPow",
                                      "ProjectionScale",
                                      "ProjectionShift",
                                      "FogColor",
                                      "FogDensity2",
                                      "RefractShadeColor"};
    if (file == "MarlowenWater.fx")
        declared.insert({"TextureBump1", "TextureBump2", "ReflectionContrast", "ReflectionBrightness",
                         "PlanarVsCubemapFactor"});
    if (optionBits & 1u)
        declared.insert("TextureSpecular");
    if (optionBits & 2u)
        declared.insert({"LightPosition", "LightColor", "SpecularPower", "SpecularLevel"});
    if (optionBits & 4u)
        declared.insert({"TextureDepth", "TextureRefraction", "RefractIntensityPixel", "RefractFogColor",
                         "RefractAttenuation"});
    // Bit 8 adds no semantic, so TextureReflectionDepth is expected to give no handle even when
    // USE_REFLECTION_DEPTH_TEXTURE is defined.
    return declared;
}

TEST_F(EffectTest, SemanticsOfTheFileAndItsMacrosGiveHandles)
{
    for (const char* file : kFiles)
        for (unsigned bits = 0; bits < 16; ++bits) {
            SCOPED_TRACE(testing::Message() << file << " options " << bits);
            Com<ID3DXEffect> effect;
            ASSERT_EQ(CreateWater(file, bits, effect), S_OK) << errors;
            const std::set<std::string> declared = DeclaredSemantics(file, bits);
            // The comparison works both ways: a declared semantic must give a handle, and one the
            // file does not declare under these options must give null.
            for (const char* semantic : kPondSemantics)
                EXPECT_EQ(effect->GetParameterBySemantic(nullptr, semantic) != nullptr,
                          declared.count(semantic) != 0)
                    << semantic;
        }
    Com<ID3DXEffect> effect;
    ASSERT_EQ(CreateWater("MarlowenWater.fx", 0, effect), S_OK) << errors;
    // The loop above expects a handle for this semantic in this file without options, so equal
    // results here are not just two nulls.
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "planarvscubemapfactor"),
              effect->GetParameterBySemantic(nullptr, "PlanarVsCubemapFactor")); // without regard to case
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, nullptr), nullptr);
}

TEST_F(EffectTest, ValuesReachTheRegistersAndStagesTheShaderTablesName)
{
    Com<ID3DXEffect> effect;
    ASSERT_EQ(CreateWater("MarlowenWater.fx", 0, effect), S_OK) << errors;
    // File and options match the effect above. With others the compiler could place the constants
    // in different registers.
    const D3DXCONSTANT_DESC fog = ConstantOf("MarlowenWater.fx", 0, "WaterPS", "ps_2_0", "fogColor");
    const D3DXCONSTANT_DESC environment =
        ConstantOf("MarlowenWater.fx", 0, "WaterPS", "ps_2_0", "samplerEnvironment");
    // Only in the sampler set is RegisterIndex a texture stage, and it is used as one in
    // GetTexture below.
    ASSERT_EQ(environment.RegisterSet, D3DXRS_SAMPLER);

    // Four different values show a swapped component, and all of them are exact in binary, so they
    // can be compared for equality.
    const D3DXVECTOR4 fogColor(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(effect->SetVector(effect->GetParameterBySemantic(nullptr, "FogColor"), &fogColor), S_OK);
    Com<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    ASSERT_EQ(effect->SetTexture(effect->GetParameterBySemantic(nullptr, "TextureEnvironment"), cube.get()),
              S_OK);

    // Row-vector matrices: the shader's mul(p, m) reads column i of m from register i.
    const D3DXCONSTANT_DESC matrix =
        ConstantOf("MarlowenWater.fx", 0, "WaterVS", "vs_1_1", "matWorldViewProjection");
    D3DXMATRIX m;
    // Fills the matrix row by row with 1 to 16. Column 0 is then 1, 5, 9, 13, which cannot be
    // mistaken for row 0 with 1, 2, 3, 4.
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = static_cast<float>(i + 1);
    ASSERT_EQ(effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "MatrixWorldViewProjection"), &m),
              S_OK);

    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    // The parameters were set before this call, which has to bring them to the device. The device
    // is read before EndPass and End, because End puts the earlier state back.
    ASSERT_EQ(effect->BeginPass(0), S_OK);
    float registers[4] = {};
    // The last argument counts registers of four floats, so 1 fills registers[4] and the 4 below
    // fills columns[16].
    ASSERT_EQ(device->GetPixelShaderConstantF(fog.RegisterIndex, registers, 1), S_OK);
    EXPECT_EQ(std::vector<float>(registers, registers + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    float columns[16] = {};
    ASSERT_EQ(device->GetVertexShaderConstantF(matrix.RegisterIndex, columns, 4), S_OK);
    EXPECT_EQ(std::vector<float>(columns, columns + 8),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14})); // columns 0 and 1
    Com<IDirect3DBaseTexture9> bound;
    // The device returns the texture with a reference added, which bound takes over.
    ASSERT_EQ(device->GetTexture(environment.RegisterIndex, &bound), S_OK);
    // One pointer is to the base texture type and the other to the cube type, so both are compared
    // as plain addresses.
    EXPECT_EQ(static_cast<void*>(bound.get()), static_cast<void*>(cube.get()));
    EXPECT_EQ(effect->EndPass(), S_OK);
    EXPECT_EQ(effect->End(), S_OK);
}

TEST_F(EffectTest, EndPutsBackWhatBeginFound)
{
    Com<ID3DXEffect> effect;
    ASSERT_EQ(CreateWater("water.fx", 2u, effect), S_OK) << errors;
    // Set before Begin, because these are the values End has to bring back. All four differ from
    // the Direct3D defaults, so an End that merely reset the states to defaults would fail.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), S_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    // Each pass is run, so End has to undo the changes of all of them and not just those of the
    // last.
    for (UINT pass = 0; pass < passes; ++pass) {
        ASSERT_EQ(effect->BeginPass(pass), S_OK);
        ASSERT_EQ(effect->EndPass(), S_OK);
    }
    // EndPass leaves the pass's pixel shader bound; putting the state back is the work of End.
    // This also shows that there was something to undo.
    Com<IDirect3DPixelShader9> during;
    ASSERT_EQ(device->GetPixelShader(&during), S_OK);
    EXPECT_TRUE(during);
    ASSERT_EQ(effect->End(), S_OK);

    const std::pair<D3DRENDERSTATETYPE, DWORD> expected[] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                                                             {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                             {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                             {D3DRS_ALPHATESTENABLE, TRUE}};
    for (const auto& [state, value] : expected) {
        DWORD actual = 0;
        ASSERT_EQ(device->GetRenderState(state, &actual), S_OK);
        EXPECT_EQ(actual, value) << state;
    }
    // The test bound no pixel shader before Begin, so the restored state is none.
    Com<IDirect3DPixelShader9> after;
    ASSERT_EQ(device->GetPixelShader(&after), S_OK);
    EXPECT_FALSE(after);
    // The first End has closed the Begin, so a second one is refused and not ignored.
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL); // no Begin to end
}

TEST_F(EffectTest, HandlesBelongToTheirEffect)
{
    // Two effects of the same text have the same parameters, so a setter that went by name or
    // position could not tell their handles apart.
    Com<ID3DXEffect> first, second;
    ASSERT_EQ(CreateWater("MarlowenWater.fx", 0, first), S_OK) << errors;
    ASSERT_EQ(CreateWater("MarlowenWater.fx", 0, second), S_OK) << errors;
    const D3DXHANDLE firstFog = first->GetParameterBySemantic(nullptr, "FogDensity2");
    ASSERT_NE(firstFog, nullptr);
    EXPECT_NE(second->GetParameterBySemantic(nullptr, "FogDensity2"), firstFog);
    EXPECT_EQ(second->SetFloat(firstFog, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(second->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
    // D3DXHANDLE is a plain const char pointer, so a name compiles as an argument and has to be
    // refused at run time.
    EXPECT_EQ(second->SetFloat("fogDensity2", 1.0f), D3DERR_INVALIDCALL); // names are no handles
    const D3DXVECTOR4 v(1, 2, 3, 4);
    EXPECT_EQ(second->SetVector(firstFog, &v), D3DERR_INVALIDCALL);
    // A parameter no shader reads still takes its value.
    EXPECT_EQ(first->SetFloat(first->GetParameterBySemantic(nullptr, "ReflectionContrast"), 2.0f), S_OK);
    // A texture parameter takes no number, a number no texture.
    EXPECT_EQ(first->SetFloat(first->GetParameterBySemantic(nullptr, "TextureBump"), 2.0f),
              D3DERR_INVALIDCALL);
    // The handle does belong to this effect, so the call is refused because the parameter is a
    // number, even though the texture is null.
    EXPECT_EQ(first->SetTexture(firstFog, nullptr), D3DERR_INVALIDCALL);
}

// An effect text that must not compile. errorStart is the beginning of the expected message: the
// full first error where its wording is fixed, or just the line, as in (12, where only the place
// matters.
struct FaultCase {
    const char* name;
    std::string text;
    const char* errorStart;
};

// GoogleTest finds this by argument type, so it has to be in the namespace of FaultCase. Without
// it a failure would print the struct as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// EffectTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second testing::Test base.
class EffectFaultTest : public EffectTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(EffectFaultTest, FailsWithAnErrorLineOfTheText)
{
    Com<ID3DXEffect> effect;
    EXPECT_EQ(Create(GetParam().text, 0, effect), E_FAIL);
    EXPECT_FALSE(effect);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test; otherwise the result is npos.
    EXPECT_EQ(errors.rfind(GetParam().errorStart, 0), 0u) << errors;
    // Goes through the text line by line, so later errors have to keep the form (line,column):
    // error: as well. Empty text skips the loop but has failed the check above.
    for (size_t start = 0; start < errors.size();) { // every line an error line
        const size_t end = errors.find('\n', start);
        // The last line must end in a newline too. The test has to stop here, because npos + 1
        // wraps to 0 and the loop would start over without end.
        ASSERT_NE(end, std::string::npos) << errors;
        EXPECT_EQ(errors[start], '(') << errors;
        EXPECT_NE(errors.substr(start, end - start).find("): error: "), std::string::npos) << errors;
        start = end + 1;
    }
}

// A small valid effect whose line 12 is chosen by the cases.
std::string SmallEffect(const std::string& line12)
{
    return "float4 colour : Colour;\n"                                 // 1
           "float4 PS() : COLOR { return colour; }\n"                  // 2
           "float4 VS(float4 p : POSITION) : POSITION { return p; }\n" // 3
           "technique main\n"                                          // 4
           "{\n"                                                       // 5
           "    pass p0\n"                                             // 6
           "    {\n"                                                   // 7
           "        VertexShader = compile vs_1_1 VS();\n"             // 8
           "        PixelShader = compile ps_2_0 PS();\n"              // 9
           "        AlphaBlendEnable = False;\n"                       // 10
           "        CullMode = None;\n"                                // 11
           + line12 +
           "\n"      // 12
           "    }\n" // 13
           "}\n";
}

std::string Nested(size_t depth)
{
    // Nested(2) gives {{}}. The braces balance, so depth is the only unusual thing about them.
    return std::string(depth, '{') + std::string(depth, '}');
}

const FaultCase kFaults[] = {
    {"SyntaxErrorOnLine12", SmallEffect("        SrcBlend = = One;"), "(12,"},
    {"UnknownState", SmallEffect("        NoSuchState = 1;"), "(12,9): error: unknown state 'NoSuchState'"},
    {"UnknownValue", SmallEffect("        SrcBlend = Everything;"),
     "(12,20): error: unknown value 'Everything'"},
    {"UnknownProfile", SmallEffect("        PixelShader = compile ps_9_9 PS();"),
     "(12,31): error: unknown pixel shader profile 'ps_9_9'"},
    {"ShaderErrorKeepsItsLine",
     "float4 PS() : COLOR\n{\n    return missing;\n}\n"
     "technique t { pass p { PixelShader = compile ps_2_0 PS(); } }\n",
     "(3,"},
    {"UnclosedTechnique", "technique t { pass p { CullMode = None; }", "(1,"},
    {"UnclosedPass", "technique t\n{\n    pass p {\n", "(3,"},
    {"UnclosedStringStaysOnItsLine", "technique t { pass p { CullMode = None \"open\n} }\n",
     "(1,40): error: ';' expected, found '\"open'\n"},
    {"IncludeWithoutHandler", "#include \"common.fxh\"\ntechnique t { }\n",
     "(1,1): error: #include needs an include handler"},
    {"UnbalancedConditional", "technique t { }\n  #ifdef X\n", "(2,3): error: #endif expected for this #if"},
    {"ElseWithoutIf", "#else\n", "(1,1): error: #else without #if"},
    {"DeepBraces", "float4 c = " + Nested(100000) + ";\ntechnique t { pass p { Bad = 1; } }\n", "(2,"},
    {"DeepConditionals",
     std::string(100000, '\n') + "#if ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
     "(100001,1): error: #if expression nested too deeply"},
};

// The case name becomes part of the test name, so names in kFaults must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Effect, EffectFaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
