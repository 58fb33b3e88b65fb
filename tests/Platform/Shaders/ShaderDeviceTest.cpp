// Assembled and compiled code on the reference device, and the constant table's setters.
#include "Platform/D3D9.h"
#include "Platform/D3DX9Shader.h"

#include "Platform/D3D9/D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using D3D9Test::Com;

// Tests call Build and then hand Code() to the device. The fixture keeps one blob at a time, so
// every Build replaces the shader that Code() points into.
class ShaderDevice : public D3D9Test::DeviceTest {
protected:
    // Assembles or compiles `text`; an empty profile means assembler text.
    Com<ID3DXBuffer>& Build(const std::string& text, const char* profile = "",
                            ID3DXConstantTable** table = nullptr)
    {
        // The earlier blob is dropped first, so a shader left over from the last call cannot pass
        // for the result of this one.
        code.Reset();
        Com<ID3DXBuffer> errors;
        // Assembler text names its version in its first line and needs no profile. HLSL needs both
        // a profile and an entry point, so its function must be called main. `table` is used on
        // the compile path only; with assembler text it is ignored.
        const HRESULT hr = profile[0] == '\0'
                               ? D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr,
                                                    nullptr, 0, &code, &errors)
                               : D3DXCompileShader(text.data(), static_cast<UINT>(text.size()), nullptr,
                                                   nullptr, "main", profile, 0, &code, &errors, table);
        // EXPECT is used because ASSERT macros cannot appear in a function that returns a value;
        // callers stop the test by wrapping the call in ASSERT_TRUE. The error buffer may be null,
        // hence the check before it is printed.
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        return code;
    }
    // Needs a successful Build before it, since `code` is dereferenced unchecked. The pointer must
    // not be kept across the next Build.
    const DWORD* Code() const { return static_cast<const DWORD*>(code->GetBufferPointer()); }

    Com<ID3DXBuffer> code;
};

TEST_F(ShaderDevice, AcceptsAssembledShadersOfEveryModel)
{
    // The two texts cover both spellings of the version, with a dot and with an underscore. m4x4
    // reads four registers, c4 to c7, though it names only c4, and the second shader indexes
    // constants through a0.
    for (const char* text : {"vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c4\n",
                             "vs_2_0\ndcl_position v0\nmova a0.x, v0.x\nmov oPos, c[a0.x + 2]\n"}) {
        ASSERT_TRUE(Build(text));
        Com<IDirect3DVertexShader9> shader;
        EXPECT_EQ(device->CreateVertexShader(Code(), &shader), D3D_OK) << text;
    }
    // Each model brings syntax of its own: 1.1 defines a constant inline, 1.4 has two phases, 2.0
    // declares its sampler, and 3.0 branches.
    for (const char* text :
         {"ps.1.0\ntex t0\nmov r0, t0\n", "ps.1.1\ndef c0, 1, 0, 0, 1\ntex t0\nmul r0, t0, c0\n",
          "ps.1.4\ntexld r0, t0\nphase\ntexld r1, t1\nmul r0, r0, r1\n",
          "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n",
          "ps_3_0\nif_lt r0.x, c0.x\nmov oC0, c0\nelse\nmov oC0, c1\nendif\n"}) {
        ASSERT_TRUE(Build(text));
        Com<IDirect3DPixelShader9> shader;
        EXPECT_EQ(device->CreatePixelShader(Code(), &shader), D3D_OK) << text;
    }
}

TEST_F(ShaderDevice, AcceptsCompiledShaders)
{
    ASSERT_TRUE(Build("float4 main(float4 p : POSITION) : POSITION { return p; }", "vs_2_0"));
    Com<IDirect3DVertexShader9> vertexShader;
    EXPECT_EQ(device->CreateVertexShader(Code(), &vertexShader), D3D_OK);
    // The second Build replaces `code`, so the vertex shader has to be created before this point.
    ASSERT_TRUE(
        Build("sampler S : register(s0);\nfloat4 main(float2 t : TEXCOORD0) : COLOR { return tex2D(S, t); }",
              "ps_2_0"));
    Com<IDirect3DPixelShader9> pixelShader;
    EXPECT_EQ(device->CreatePixelShader(Code(), &pixelShader), D3D_OK);
}

// World takes c4 to c7 and Colour c1. Scale names no register; the test expects it in c0.
constexpr const char* kVertexConstants = R"(float4x4 World : register(c4);
float4 Colour : register(c1);
float Scale;
float4 main(float4 p : POSITION) : POSITION { return mul(p, World) * Scale + Colour; }
)";

TEST_F(ShaderDevice, SettersWriteTheConstantRegisters)
{
    Com<ID3DXConstantTable> table;
    ASSERT_TRUE(Build(kVertexConstants, "vs_2_0", &table));
    ASSERT_TRUE(table);

    D3DMATRIX world{};
    // Row r, column c holds 4r + c + 1, so m[1][0] is 5. Since no value occurs twice, a transposed
    // upload cannot pass: 5 has to arrive as the second float of c4, not the first of c5.
    for (int i = 0; i < 16; ++i)
        world.m[i / 4][i % 4] = static_cast<float>(i + 1);
    ASSERT_EQ(table->SetMatrix(device.get(), "World", reinterpret_cast<const D3DXMATRIX*>(&world)), D3D_OK);
    std::array<float, 16> registers{};
    ASSERT_EQ(device->GetVertexShaderConstantF(4, registers.data(), 4), D3D_OK);
    // Column-major: each register holds one column of the matrix.
    EXPECT_EQ(registers, (std::array<float, 16>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));

    const std::array<float, 4> colour{0.25f, 0.5f, 0.75f, 1.0f};
    // This setter gets a handle that was looked up first, while the other calls pass the
    // constant's name where a handle is expected. Both forms have to work.
    ASSERT_EQ(table->SetVector(device.get(), table->GetConstantByName(nullptr, "Colour"),
                               reinterpret_cast<const D3DXVECTOR4*>(colour.data())),
              D3D_OK);
    std::array<float, 4> c1{};
    ASSERT_EQ(device->GetVertexShaderConstantF(1, c1.data(), 1), D3D_OK);
    EXPECT_EQ(c1, colour);

    // A scalar still occupies a whole register: 3 goes to x, and the other three components are
    // expected to be 0.
    ASSERT_EQ(table->SetFloat(device.get(), "Scale", 3.0f), D3D_OK);
    std::array<float, 4> c0{};
    ASSERT_EQ(device->GetVertexShaderConstantF(0, c0.data(), 1), D3D_OK);
    EXPECT_EQ(c0, (std::array<float, 4>{3, 0, 0, 0}));
}

TEST_F(ShaderDevice, PixelShaderTablesWritePixelConstants)
{
    Com<ID3DXConstantTable> table;
    ASSERT_TRUE(Build("sampler S : register(s3);\nfloat4 Tint : register(c5);\n"
                      "float4 main(float2 t : TEXCOORD0) : COLOR { return tex2D(S, t) * Tint; }",
                      "ps_2_0", &table));
    const std::array<float, 4> tint{1, 2, 3, 4};
    ASSERT_EQ(table->SetFloatArray(device.get(), "Tint", tint.data(), 4), D3D_OK);
    std::array<float, 4> c5{};
    ASSERT_EQ(device->GetPixelShaderConstantF(5, c5.data(), 1), D3D_OK);
    EXPECT_EQ(c5, tint);
    // This test sets no vertex constant, so anything but zeros here would mean that the table
    // wrote to the vertex registers instead of the pixel ones.
    std::array<float, 4> vertexC5{};
    ASSERT_EQ(device->GetVertexShaderConstantF(5, vertexC5.data(), 1), D3D_OK);
    EXPECT_EQ(vertexC5, (std::array<float, 4>{}));

    // A sampler has a register index, 3 from its register(s3), but no float value. Setting one is
    // refused in the same way as setting a name that the table does not hold.
    EXPECT_EQ(table->GetSamplerIndex("S"), 3u);
    EXPECT_EQ(table->SetFloat(device.get(), "S", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetFloat(device.get(), "Missing", 1.0f), D3DERR_INVALIDCALL);
}

TEST_F(ShaderDevice, StructureValuesFillTheirMembersRegisters)
{
    Com<ID3DXConstantTable> table;
    ASSERT_TRUE(Build("struct Light { float3 direction; float4 colour; float2x2 turn; };\n"
                      "float4 Ambient;\nLight Lamps[2];\n"
                      "float4 main(float3 n : TEXCOORD0) : COLOR {\n"
                      "  float4 c = Ambient;\n"
                      "  for (int i = 0; i < 2; ++i) c += Lamps[i].colour * dot(n, Lamps[i].direction)\n"
                      "                                   + mul(n.xy, Lamps[i].turn).xyxy;\n"
                      "  return c; }",
                      "ps_3_0", &table));
    // Lamps at c1: each element direction, colour, then the matrix one column a register.
    std::array<float, 2 * (3 + 4 + 4)> values{};
    // The input is packed without padding, 11 floats an element. In the first element, 1 to 3 are
    // the direction, 4 to 7 the colour and 8 to 11 the matrix by rows, so its columns come out as
    // 8, 10 and 9, 11. Unused components are 0.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i + 1);
    ASSERT_EQ(table->SetValue(device.get(), "Lamps", values.data(), sizeof(values)), D3D_OK);
    std::array<float, 4 * 8> registers{};
    ASSERT_EQ(device->GetPixelShaderConstantF(1, registers.data(), 8), D3D_OK);
    EXPECT_EQ(registers, (std::array<float, 32>{1,  2,  3,  0, 4,  5,  6,  7,  8,  10, 0, 0, 9,  11, 0, 0,
                                                12, 13, 14, 0, 15, 16, 17, 18, 19, 21, 0, 0, 20, 22, 0, 0}));
    const std::array<float, 4> colour{0.5f, 0.25f, 0.125f, 1};
    // An element takes four registers: one each for direction and colour, two for the matrix.
    // Lamps[1] therefore starts at c5, and its colour lies in c6.
    ASSERT_EQ(table->SetFloatArray(device.get(), "Lamps[1].colour", colour.data(), 4), D3D_OK);
    std::array<float, 4> c6{};
    ASSERT_EQ(device->GetPixelShaderConstantF(6, c6.data(), 1), D3D_OK);
    EXPECT_EQ(c6, colour);
}

} // namespace
