// Draws with assembled shaders on the gl backend: each case draws a 64x64 frame that
// matches its golden, and one pixel the test computes from the shader's arithmetic.
#include "RenderFixture.h"

#include "Platform/D3DX9Shader.h"

#include <array>
#include <bit>
#include <functional>
#include <string>

namespace RenderTest {
namespace {

// The members follow the order Direct3D fixes for these FVF flags: position, diffuse, specular,
// then two coordinate sets of two floats. Reordering them or adding one without changing kClipFvf
// would make the device read the wrong bytes.
struct ClipVertex { // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2
    float x, y, z;
    D3DCOLOR diffuse, specular;
    float u, v, u1, v1;
};
constexpr DWORD kClipFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

// One byte of an A8R8G8B8 colour as 0 to 1: shift 16 gives red, 8 green, 0 blue. 0x80 becomes 128
// / 255 = 0.502, not exactly one half.
float Channel(D3DCOLOR c, int shift)
{
    return ((c >> shift) & 0xFF) / 255.0f;
}

// A packed vector (bx2) as the pixel shader unpacks it.
std::array<float, 3> Unpacked(D3DCOLOR c)
{
    // 0xCC is 0.8 and unpacks to 0.6, 0xFF unpacks to 1, and 0x80 to 0.004 rather than zero. The
    // expected colours include that small remainder, as the shader's do.
    return {2 * Channel(c, 16) - 1, 2 * Channel(c, 8) - 1, 2 * Channel(c, 0) - 1};
}

float Dot(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Builds an opaque colour from channels of 0 to 1. Values outside the range are clamped first, as
// they are when written to an 8-bit target, so a sum above 1 cannot spill into the next channel.
// 0.5 becomes 127.5 and rounds to 128.
D3DCOLOR Pack(float r, float g, float b)
{
    const auto byte = [](float v) {
        return static_cast<D3DCOLOR>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Helpers that the draw functions below use from outside the class, hence the public members.
// Shaders, textures and constant tables made through them are collected in m_objects and live
// until TearDown, so a draw function never releases what it gets.
class ShaderRenderTest : public RenderFixture {
public:
    void TearDown() override
    {
        // Everything is unbound before the loop below drops the test's own references, and the
        // base class, which tears down the device side, comes last.
        if (device != nullptr) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            for (DWORD stage = 0; stage < 8; ++stage)
                device->SetTexture(stage, nullptr);
        }
        for (IUnknown* object : m_objects)
            object->Release();
        RenderFixture::TearDown();
    }

    // Turns shader text into the token stream the device takes. The tokens are copied out so that
    // the D3DX buffer can be released here. On failure the result is empty, and the assembler's
    // message has already been added as a test failure.
    std::vector<DWORD> Assemble(const std::string& text)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                              0, &code, &errors);
        if (errors != nullptr) {
            ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        if (FAILED(hr) || code == nullptr)
            return {};
        const auto* begin = static_cast<const DWORD*>(code->GetBufferPointer());
        // The buffer size is in bytes and a token has four of them.
        std::vector<DWORD> tokens(begin, begin + code->GetBufferSize() / 4);
        code->Release();
        return tokens;
    }

    void UseVertexShader(const std::string& text)
    {
        const std::vector<DWORD> tokens = Assemble(text);
        IDirect3DVertexShader9* shader = nullptr;
        // ASSERT_EQ returns from this method only. The shader is then neither stored nor set,
        // which keeps a null pointer out of m_objects, but the calling draw function carries on.
        ASSERT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK);
        m_objects.push_back(shader);
        device->SetVertexShader(shader);
    }

    void UsePixelShader(const std::string& text)
    {
        const std::vector<DWORD> tokens = Assemble(text);
        IDirect3DPixelShader9* shader = nullptr;
        ASSERT_EQ(device->CreatePixelShader(tokens.data(), &shader), D3D_OK);
        m_objects.push_back(shader);
        device->SetPixelShader(shader);
    }

    // Compiles HLSL; the constant table is kept for the test to set constants through.
    std::vector<DWORD> Compile(const char* source, const char* entry, const char* profile,
                               ID3DXConstantTable** table)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr,
                                             entry, profile, 0, &code, &errors, table);
        if (errors != nullptr) {
            ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        if (FAILED(hr) || code == nullptr)
            return {};
        // The table joins m_objects like the other objects. Callers use the pointer they get for
        // the length of the test and must not release it.
        m_objects.push_back(*table);
        const auto* begin = static_cast<const DWORD*>(code->GetBufferPointer());
        std::vector<DWORD> tokens(begin, begin + code->GetBufferSize() / 4);
        code->Release();
        return tokens;
    }

    // Compiles and binds in one step and returns the constant table, through which the test sets
    // uniforms by name. The check is an EXPECT because GoogleTest's ASSERT macros work only in
    // functions that return void.
    ID3DXConstantTable* UseHlslVertexShader(const char* source, const char* entry)
    {
        ID3DXConstantTable* table = nullptr;
        const std::vector<DWORD> tokens = Compile(source, entry, "vs_3_0", &table);
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK);
        m_objects.push_back(shader);
        device->SetVertexShader(shader);
        return table;
    }

    // The pixel counterpart. The same source text can serve both calls, since only the entry point
    // and the profile select what is compiled.
    ID3DXConstantTable* UseHlslPixelShader(const char* source, const char* entry)
    {
        ID3DXConstantTable* table = nullptr;
        const std::vector<DWORD> tokens = Compile(source, entry, "ps_3_0", &table);
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device->CreatePixelShader(tokens.data(), &shader), D3D_OK);
        m_objects.push_back(shader);
        device->SetPixelShader(shader);
        return table;
    }

    // Use this in place of MakeTexture when the texture should be released by TearDown.
    IDirect3DTexture9* Texture(UINT width, UINT height, const std::vector<D3DCOLOR>& pixels)
    {
        IDirect3DTexture9* texture = MakeTexture(width, height, pixels);
        m_objects.push_back(texture);
        return texture;
    }

    // Faces are given in D3DCUBEMAP_FACES order: +x, -x, +y, -y, +z, -z. With a single texel a
    // face, the colour read tells which face a direction hit, whatever the exact position on it.
    IDirect3DCubeTexture9* CubeTexture(const std::array<D3DCOLOR, 6>& faces)
    {
        IDirect3DCubeTexture9* cube = nullptr;
        // One level is all a 1x1 face has, and the managed pool allows the LockRect calls below.
        EXPECT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
                  D3D_OK);
        for (UINT face = 0; face < 6; ++face) {
            D3DLOCKED_RECT locked{};
            cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0);
            *static_cast<D3DCOLOR*>(locked.pBits) = faces[face];
            cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
        m_objects.push_back(cube);
        return cube;
    }

    // Sets one register of four floats. Assembly shaders have fixed register numbers, so the tests
    // address them directly; HLSL ones go through their constant tables.
    void VertexConstant(UINT reg, float x, float y, float z, float w)
    {
        const float value[4] = {x, y, z, w};
        device->SetVertexShaderConstantF(reg, value, 1);
    }

    void PixelConstant(UINT reg, float x, float y, float z, float w)
    {
        const float value[4] = {x, y, z, w};
        device->SetPixelShaderConstantF(reg, value, 1);
    }

    // A quad of clip-space positions; the left and right vertices may differ in colour.
    void DrawClipQuad(float left, float right, D3DCOLOR diffuse, D3DCOLOR specular, float u1 = 0)
    {
        // Two clockwise triangles, which the default culling keeps. y = 1 is the top edge, so v
        // runs from 0 at the top to 1 at the bottom and u from 0 to 1 across the quad. u1 is the
        // same in every vertex and so stays constant over the quad.
        const std::vector<ClipVertex> quad = {{left, 1, 0.5f, diffuse, specular, 0, 0, u1, 0},
                                              {right, 1, 0.5f, diffuse, specular, 1, 0, u1, 0},
                                              {right, -1, 0.5f, diffuse, specular, 1, 1, u1, 0},
                                              {left, 1, 0.5f, diffuse, specular, 0, 0, u1, 0},
                                              {right, -1, 0.5f, diffuse, specular, 1, 1, u1, 0},
                                              {left, -1, 0.5f, diffuse, specular, 0, 1, u1, 0}};
        Draw(D3DPT_TRIANGLELIST, kClipFvf, quad, 2);
    }

    // The argument is a count from stage 0, not a stage number: a test that reads stage 3 passes
    // 4. Point filtering and clamping make each sample exactly one texel, which the computed
    // pixels rely on.
    void PointSampling(DWORD stages)
    {
        for (DWORD stage = 0; stage < stages; ++stage) {
            device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        }
    }

    // Owns one reference to each entry. Code that creates an object without the helpers, as Texbem
    // does, has to push it here itself.
    std::vector<IUnknown*> m_objects;
};

// Positions pass through; colours and coordinates are copied.
constexpr const char* kPassVs = "vs.1.1\n"
                                "dcl_position v0\n"
                                "dcl_color0 v1\n"
                                "dcl_color1 v2\n"
                                "dcl_texcoord0 v3\n"
                                "dcl_texcoord1 v4\n"
                                "m4x4 oPos, v0, c0\n"
                                "mov oD0, v1\n"
                                "mov oD1, v2\n"
                                "mov oT0, v3\n"
                                "mov oT1, v3\n";

// One draw and its expectation. The name serves both as the test's name and as part of its
// golden's name.
struct ShaderCase {
    const char* name;
    // Draws the frame; returns the pixel to check and its expected colour.
    std::function<void(ShaderRenderTest&, UINT& x, UINT& y, D3DCOLOR& expected)> draw;

    friend void PrintTo(const ShaderCase& test, std::ostream* out) { *out << test.name; }
};

// Fills c0 to c3 with the rows of the identity, so that the m4x4 in kPassVs leaves clip positions
// as they are. Each shader built on kPassVs needs this call before its draw.
void IdentityTransform(ShaderRenderTest& t)
{
    for (UINT row = 0; row < 4; ++row)
        t.VertexConstant(row, row == 0, row == 1, row == 2, row == 3);
}

// ps.1.1 bump lighting as the bump pixel shader builder writes it (specular power 2):
// a normal map of two texels, the light and half vectors packed in the colours.
void BumpLighting(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    constexpr D3DCOLOR kDiffuseMap = 0xFFC08040, kLight = 0xFF80CCE6, kHalf = 0xFF8080FF;
    constexpr D3DCOLOR kNormals[2] = {0xFF8080FF, 0xFFCC80E6};
    t.UseVertexShader(kPassVs);
    // v0 carries the light vector and v1 the half vector. The _sat on the specular product
    // matters: without it a negative dot product would turn into a highlight when squared.
    t.UsePixelShader("ps.1.1\n"
                     "tex t0\n"
                     "tex t1\n"
                     "dp3_sat r1, t1_bx2, v0_bx2\n"
                     "dp3_sat r0, t1_bx2, v1_bx2\n"
                     "mul r0, r0, r0\n"
                     "mul r1, r1, t0\n"
                     "mul r1, r1, c0\n"
                     "mad r0, r0, c1, r1\n");
    IdentityTransform(t);
    // The three diffuse factors differ, so swapped or dropped colour channels change the result.
    t.PixelConstant(0, 1.0f, 0.9f, 0.8f, 1.0f);
    t.PixelConstant(1, 0.5f, 0.5f, 0.5f, 1.0f);
    t.device->SetTexture(0, t.Texture(1, 1, {kDiffuseMap}));
    // Stage 1 reads with oT1, which kPassVs fills from the first coordinate set. Its u therefore
    // runs from 0 to 1, and column 48 lies in the right-hand texel.
    t.device->SetTexture(1, t.Texture(2, 1, {kNormals[0], kNormals[1]}));
    t.PointSampling(2);
    t.DrawClipQuad(-1, 1, kLight, kHalf);
    x = 48, y = 32; // the second normal
    // The normal unpacks to about (0.6, 0, 0.8) and the light to about (0, 0.6, 0.8), which gives
    // 0.651. The squared specular term is 0.650, so red ends at 0.753 x 0.651 + 0.325 = 0.815.
    const float diffuse = std::clamp(Dot(Unpacked(kNormals[1]), Unpacked(kLight)), 0.0f, 1.0f);
    const float specular =
        std::pow(std::clamp(Dot(Unpacked(kNormals[1]), Unpacked(kHalf)), 0.0f, 1.0f), 2.0f);
    expected = Pack(diffuse * Channel(kDiffuseMap, 16) * 1.0f + specular * 0.5f,
                    diffuse * Channel(kDiffuseMap, 8) * 0.9f + specular * 0.5f,
                    diffuse * Channel(kDiffuseMap, 0) * 0.8f + specular * 0.5f);
}

// ps.1.4: a coordinate scaled in the first phase makes a dependent read in the second.
void Ps14Phase(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    // In ps.1.4 the destination register names the stage: r1 reads stage 1 and r2 stage 2, so
    // stage 0 gets no texture. The second phase can use r0 as a coordinate because the first one
    // computed it.
    t.UsePixelShader("ps.1.4\n"
                     "texcrd r0.xyz, t0\n"
                     "mul r0.xy, r0, c0\n"
                     "phase\n"
                     "texld r1, t0\n"
                     "texld r2, r0\n"
                     "mul r0, r1, r2\n");
    // Halving maps the whole target into the top-left quarter of the second texture. Pixel (40, 8)
    // has u of about 0.63 and would read the green texel unscaled; at 0.32 it reads the orange
    // one.
    t.PixelConstant(0, 0.5f, 0.5f, 0, 0);
    const std::vector<D3DCOLOR> checker = {0xFFFFFFFF, 0xFF808080, 0xFF808080, 0xFFFFFFFF};
    t.device->SetTexture(1, t.Texture(2, 2, checker));
    t.device->SetTexture(2, t.Texture(2, 2, {0xFFFF8000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00}));
    t.PointSampling(3);
    t.DrawScreenRect(0, 0, 64, 64);
    // (40, 8): the checker's grey texel times the other texture's top-left texel.
    x = 40, y = 8;
    // Orange (1, 0x80 / 255, 0) times grey 0x80 / 255 gives about (0.502, 0.252, 0).
    expected = Pack(0x80 / 255.0f, (0x80 / 255.0f) * (0x80 / 255.0f), 0);
}

// ps.1.1 texbem: stage 1's BUMPENVMAT00 of 0.05 moves its coordinate by 0.05 times du.
void Texbem(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    t.UsePixelShader("ps.1.1\n"
                     "tex t0\n"
                     "texbem t1, t0\n"
                     "mov r0, t1\n");
    IDirect3DTexture9* bump = nullptr;
    // V8U8 stores two signed bytes a texel, du first and then dv. One texel is enough, because the
    // whole rectangle is to move by the same amount.
    ASSERT_EQ(t.device->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr), D3D_OK);
    t.m_objects.push_back(bump);
    D3DLOCKED_RECT locked{};
    bump->LockRect(0, &locked, nullptr, 0);
    static_cast<int8_t*>(locked.pBits)[0] = 127; // du = 1
    static_cast<int8_t*>(locked.pBits)[1] = 0;
    bump->UnlockRect(0);
    std::vector<D3DCOLOR> ramp(64);
    // Red rises and blue falls by 4 a texel, so neighbouring columns can be told apart and a shift
    // by the wrong amount shows. The last entry reaches 252 and still fits its byte.
    for (UINT i = 0; i < 64; ++i)
        ramp[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 4);
    t.device->SetTexture(0, bump);
    t.device->SetTexture(1, t.Texture(64, 1, ramp));
    // The matrix entry is a float passed as its bits. It belongs to stage 1, the one whose
    // coordinate is moved, not to the stage that holds the bump map.
    t.device->SetTextureStageState(1, D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(0.05f));
    // Stage 1 would take the second coordinate set by default. It is pointed at set 0 so that both
    // stages start from the same coordinate.
    t.device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    t.PointSampling(2);
    t.DrawScreenRect(0, 0, 64, 64);
    // Pixel 10's centre is at u = 10.5 / 64; 0.05 more is 3.2 texels further right.
    x = 10, y = 32;
    // 10.5 + 3.2 = 13.7, which falls in texel 13. Without the bump offset the pixel would show
    // texel 10.
    expected = ramp[13];
}

// texm3x3pad/texm3x3vspec: the normal map's normal reflects the eye vector (0, 0, 1),
// carried in the w of the three rows, into a cube of one colour a face.
void Texm3x3VectorSpecular(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    // The rows of the matrix are passed as constants in three texture coordinates, so they are the
    // same at every pixel and only the normal map varies.
    t.UseVertexShader("vs.1.1\n"
                      "dcl_position v0\n"
                      "dcl_texcoord0 v1\n"
                      "mov oPos, v0\n"
                      "mov oT0, v1\n"
                      "mov oT1, c4\n"
                      "mov oT2, c5\n"
                      "mov oT3, c6\n");
    t.UsePixelShader("ps.1.1\n"
                     "tex t0\n"
                     "texm3x3pad t1, t0_bx2\n"
                     "texm3x3pad t2, t0_bx2\n"
                     "texm3x3vspec t3, t0_bx2\n"
                     "mov r0, t3\n");
    // The xyz parts form the identity, which leaves the normal as it is. The w parts, read down
    // the rows, give the eye vector (0, 0, 1).
    t.VertexConstant(4, 1, 0, 0, 0);
    t.VertexConstant(5, 0, 1, 0, 0);
    t.VertexConstant(6, 0, 0, 1, 1);
    const std::array<D3DCOLOR, 6> faces = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00,
                                           0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
    t.device->SetTexture(0, t.Texture(2, 1, {0xFF8080FF, 0xFFCC80E6})); // (0, 0, 1) and (0.6, 0, 0.8)
    // The cube goes to stage 3 because the last instruction of the sequence, the one that writes
    // t3, does the lookup.
    t.device->SetTexture(3, t.CubeTexture(faces));
    t.PointSampling(4);
    t.DrawClipQuad(-1, 1, 0xFFFFFFFF, 0);
    // The tilted normal reflects (0, 0, 1) to (0.96, 0, 0.28): the +x face.
    x = 48, y = 32;
    // The upright normal of the left half reflects the eye vector onto itself and reads +z, so a
    // result from the wrong texel or an unreflected vector has another colour.
    expected = faces[D3DCUBEMAP_FACE_POSITIVE_X];
}

// vs.1.1 c[a0.x + n]: the index comes from the vertex, a colour from the constants.
void RelativeConstant(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    // The index arrives as the u of the second coordinate set, which DrawClipQuad takes as its
    // last argument. The + 2 makes c2 the first register of the table.
    t.UseVertexShader("vs.1.1\n"
                      "dcl_position v0\n"
                      "dcl_texcoord1 v1\n"
                      "mov oPos, v0\n"
                      "mov a0.x, v1.x\n"
                      "mov oD0, c[a0.x + 2]\n");
    // Three distinct colours for the possible results. For 1.7 the floor gives 1 + 2 = c3, while
    // rounding to nearest would give c4.
    t.VertexConstant(2, 1.0f, 0.25f, 0.0f, 1.0f);
    t.VertexConstant(3, 0.0f, 0.5f, 1.0f, 1.0f);
    t.VertexConstant(4, 0.2f, 0.2f, 0.2f, 1.0f);
    // The left half uses index 0 and shows c2. The computed pixel lies in the right half, so this
    // half is covered by the golden.
    t.DrawClipQuad(-1, 0, 0, 0, 0.0f);
    t.DrawClipQuad(0, 1, 0, 0, 1.7f); // a0.x takes the floor: c3
    x = 48, y = 32;
    expected = Pack(0.0f, 0.5f, 1.0f);
}

// vs_3_0 and ps_3_0 linked by semantic, with the outputs declared in another order
// than the inputs, a loop over an integer constant and a branch on a boolean.
void Model3Pair(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    // The loop runs three times, as the first component of i0 says. r0 starts at c10.w = 0 and
    // gains (0.1, 0.2, 0.3) each time, ending at (0.3, 0.6, 0.9).
    t.UseVertexShader("vs_3_0\n"
                      "dcl_position v0\n"
                      "dcl_texcoord0 v1\n"
                      "dcl_texcoord2 o0\n"
                      "dcl_color0 o1\n"
                      "dcl_position o2\n"
                      "defi i0, 3, 0, 1, 0\n"
                      "def c10, 0.1, 0.2, 0.3, 0\n"
                      "mov o2, v0\n"
                      "mov r0, c10.w\n"
                      "loop aL, i0\n"
                      "add r0, r0, c10\n"
                      "endloop\n"
                      "mov o1, r0\n"
                      "mov o0, v1\n");
    // Colour leaves the vertex shader in o1 and enters here as v3. Matching by register number
    // instead of semantic would lose it. If the branch were not taken, the tested pixel would be
    // the plain white texel.
    t.UsePixelShader("ps_3_0\n"
                     "dcl_color0 v3\n"
                     "dcl_texcoord2 v0\n"
                     "dcl_2d s0\n"
                     "defb b0, true\n"
                     "texld r0, v0, s0\n"
                     "if b0\n"
                     "mul r0, r0, v3\n"
                     "endif\n"
                     "mov oC0, r0\n");
    t.device->SetTexture(0, t.Texture(2, 1, {0xFFFFFFFF, 0xFF808080}));
    t.PointSampling(1);
    t.DrawClipQuad(-1, 1, 0, 0);
    // Column 16 reads the white texel, so the colour of the loop arrives undimmed. The grey right
    // half is left to the golden.
    x = 16, y = 32;
    expected = Pack(0.3f, 0.6f, 0.9f);
}

// A vertex shader with the fixed-function pixel stages: texture times diffuse.
void VertexShaderWithFixedStages(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    t.UseVertexShader(kPassVs);
    IdentityTransform(t);
    t.device->SetTexture(0, t.Texture(2, 1, {0xFFFFFFFF, 0xFF8080FF}));
    // Modulate multiplies the stage's two arguments, by default the texture and the diffuse
    // colour, which here is the oD0 written by the shader.
    t.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    t.PointSampling(1);
    t.DrawClipQuad(-1, 1, 0xFF40C080, 0);
    x = 48, y = 32;
    // The right-hand texel is (0x80, 0x80, 0xFF), so it halves red and green and leaves blue at
    // 0x80. About 32, 96 and 128 remain.
    expected = Pack(Channel(0xFF40C080, 16) * (0x80 / 255.0f), Channel(0xFF40C080, 8) * (0x80 / 255.0f),
                    Channel(0xFF40C080, 0));
}

// A pixel shader after the fixed vertex stage, with table fog and an alpha test
// that drops the right half.
void PixelShaderWithFogAndAlphaTest(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    t.UsePixelShader("ps_2_0\n"
                     "dcl v0\n"
                     "mov oC0, v0\n");
    // Table fog is computed from depth for each pixel, so it needs nothing from the vertex stage
    // and has to be applied after the pixel shader. Linear fog gives (1 - 0.5) / (1 - 0) = 0.5, an
    // even mix of red and the blue fog colour.
    t.device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    t.device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    t.device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    t.device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(0.0f));
    t.device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(1.0f));
    t.device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // A pixel passes only with alpha above 0x80. Alpha falls from 255 at the left edge to 0 at the
    // right, so column 8, at about 221, is kept.
    t.device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    t.device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    t.DrawScreenRect(0, 0, 64, 64, 0xFFFF0000, 0x00FF0000);
    // z = 0.5 in the table's linear range 0..1: half fog.
    x = 8, y = 32;
    expected = Pack(0.5f, 0.0f, 0.5f);
}

// An HLSL vs_3_0 and ps_3_0 pair: the vertex outputs are declared in another order than
// the pixel inputs, and the constants take every shape, at declared and allocated
// registers, set through the constant tables; two samplers.
constexpr const char* kHlslPair = R"(
float4x4 WorldViewProj : register(c0);
row_major float4x4 Shift : register(c4);
float4x3 Skin;
float Scale;
float3 Tint;
float Offsets[4];
int Count;
bool Enabled;
sampler2D First : register(s0);
sampler2D Second : register(s2);
float4 Gain : register(c3);

struct VertexOut {
    float4 color : COLOR0;
    float2 uv : TEXCOORD1;
    float4 position : POSITION;
};

VertexOut VertexMain(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VertexOut output;
    output.position = 0.5 * mul(position, WorldViewProj) + 0.5 * mul(position, Shift);
    float3 skinned = mul(float4(1, 1, 1, 1), Skin);
    output.color = float4(skinned * Scale + Tint, 1);
    if (Enabled)
        output.color.rgb += Count * 0.1;
    output.uv = uv + float2(Offsets[1], 0);
    return output;
}

float4 PixelMain(float2 uv : TEXCOORD1, float4 color : COLOR0) : COLOR
{
    return tex2D(First, uv) * tex2D(Second, uv) * color * Gain;
}
)";

void HlslPair(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    // Both entry points come from one source, but each stage has its own float registers. Gain at
    // c3 in the pixel shader therefore does not collide with WorldViewProj at c0 in the vertex
    // shader.
    ID3DXConstantTable* vs = t.UseHlslVertexShader(kHlslPair, "VertexMain");
    ID3DXConstantTable* ps = t.UseHlslPixelShader(kHlslPair, "PixelMain");
    // A null table would be dereferenced below, so the case stops here after a failed compile.
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    IDirect3DDevice9* device = t.device;
    // Column-major: the quad moves down by 0.2 (half of it reaches the position).
    D3DXMATRIX down;
    // The two matrices are given the same way although the shader declares them with different
    // storage orders; SetMatrix arranges the registers for each. Half of each offset applies, so
    // the quad shifts by (0.1, -0.1) in clip space.
    D3DXMatrixTranslation(&down, 0, -0.2f, 0);
    vs->SetMatrix(device, vs->GetConstantByName(nullptr, "WorldViewProj"), &down);
    // Row-major: right by 0.2.
    D3DXMATRIX right;
    D3DXMatrixTranslation(&right, 0.2f, 0, 0);
    vs->SetMatrix(device, vs->GetConstantByName(nullptr, "Shift"), &right);
    // Multiplying (1, 1, 1, 1) by Skin adds up its rows, so only the first row counts and gives
    // (0.1, 0.2, 0.3). Were the matrix transposed, the sum would be (0.6, 0, 0).
    D3DXMATRIX skin(0.1f, 0.2f, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    vs->SetMatrix(device, vs->GetConstantByName(nullptr, "Skin"), &skin);
    vs->SetFloat(device, vs->GetConstantByName(nullptr, "Scale"), 2.0f);
    const float tint[3] = {0.1f, 0.1f, 0.1f};
    vs->SetFloatArray(device, vs->GetConstantByName(nullptr, "Tint"), tint, 3);
    // Only element 1 is 0.5. Pixel 16 starts at a u of about 0.21, and the other elements' 0.25
    // would leave it in the white texel, so a wrong array index shows.
    const float offsets[4] = {0.25f, 0.5f, 0.25f, 0.25f};
    vs->SetFloatArray(device, vs->GetConstantByName(nullptr, "Offsets"), offsets, 4);
    vs->SetInt(device, vs->GetConstantByName(nullptr, "Count"), 1);
    // With the flag unset, the colour before texturing would be (0.3, 0.5, 0.7) instead of (0.4,
    // 0.6, 0.8).
    vs->SetBool(device, vs->GetConstantByName(nullptr, "Enabled"), TRUE);
    const D3DXVECTOR4 gain(1.0f, 0.5f, 1.0f, 1.0f);
    ps->SetVector(device, ps->GetConstantByName(nullptr, "Gain"), &gain);
    t.device->SetTexture(0, t.Texture(2, 1, {0xFFFFFFFF, 0xFF808080}));
    // The second sampler sits at s2, leaving stage 1 unused between the two. Its white texel does
    // not change the product.
    t.device->SetTexture(2, t.Texture(1, 1, {0xFFFFFFFF}));
    t.PointSampling(3);
    t.DrawClipQuad(-1, 1, 0, 0);
    // Colour (0.1, 0.2, 0.3) x 2 + 0.1, then + 1 x 0.1; u moved by Offsets[1] = 0.5 reads
    // the grey texel; the gain halves green.
    x = 16, y = 32;
    const float grey = 0x80 / 255.0f;
    expected = Pack(0.4f * grey, 0.6f * grey * 0.5f, 0.8f * grey);
}

// An HLSL vertex shader with the fixed-function pixel stages (texture times diffuse).
void HlslVertexShaderWithFixedStages(ShaderRenderTest& t, UINT& x, UINT& y, D3DCOLOR& expected)
{
    t.UseHlslVertexShader(R"(
struct VertexOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 color : COLOR0;
};
VertexOut Main(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VertexOut output;
    output.position = position;
    output.uv = uv;
    output.color = float4(0.25, 0.75, 0.5, 1);
    return output;
}
)",
                          "Main");
    t.device->SetTexture(0, t.Texture(2, 1, {0xFFFFFFFF, 0xFF8080FF}));
    t.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    t.PointSampling(1);
    // The vertex colours are zero, so any colour in the frame has to come from the shader's COLOR0
    // output.
    t.DrawClipQuad(-1, 1, 0, 0);
    x = 48, y = 32;
    // The right-hand texel halves red and green and keeps blue: about (0.125, 0.376, 0.5).
    expected = Pack(0.25f * (0x80 / 255.0f), 0.75f * (0x80 / 255.0f), 0.5f);
}

// Add a case here together with its golden. Renaming one also changes the golden it is compared
// with.
std::vector<ShaderCase> Cases()
{
    return {{"BumpLighting", BumpLighting},
            {"Ps14Phase", Ps14Phase},
            {"Texbem", Texbem},
            {"Texm3x3VectorSpecular", Texm3x3VectorSpecular},
            {"RelativeConstant", RelativeConstant},
            {"Model3Pair", Model3Pair},
            {"VertexShaderWithFixedStages", VertexShaderWithFixedStages},
            {"PixelShaderWithFogAndAlphaTest", PixelShaderWithFogAndAlphaTest},
            {"HlslPair", HlslPair},
            {"HlslVertexShaderWithFixedStages", HlslVertexShaderWithFixedStages}};
}

} // namespace

class ShaderDrawTest : public ShaderRenderTest, public ::testing::WithParamInterface<ShaderCase> {};

TEST_P(ShaderDrawTest, MatchesItsGoldenAndTheComputedPixel)
{
    const ShaderCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UINT x = 0, y = 0;
    D3DCOLOR expected = 0;
    // The case draws through this fixture and fills in the pixel and its colour. If an ASSERT ends
    // it early, x, y and expected keep their initial zeros or whatever was set so far.
    test.draw(*this, x, y, expected);
    const Platform::D3D9DeviceStats stats = Platform::GetDeviceStats(device);
    // Catches a draw that the device counted as skipped, which says more than a mismatch in the
    // image would.
    EXPECT_EQ(stats.skippedDrawCalls, 0u);
    const TestSupport::Image frame = Frame();
    // The small tolerance takes up rounding in the shader and in the 8-bit target. This check is
    // independent of the golden, so a golden recorded from a wrong frame does not hide the error.
    EXPECT_LE(TestSupport::ColorDistance(frame.At(x, y), expected), 3)
        << std::hex << frame.At(x, y) << " instead of " << expected;
    EXPECT_TRUE(TestSupport::MatchesGolden(frame, std::string("shader_") + test.name));
}

INSTANTIATE_TEST_SUITE_P(Shaders, ShaderDrawTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace RenderTest
