// Every instruction of the assembler, in each shader model that has it, translated and
// linked on the gl backend: a draw with the shader is not skipped.
#include "RenderFixture.h"

#include "Platform/D3DX9Shader.h"

#include <string>

namespace RenderTest {
namespace {

// Each case is assembled, created as a vertex or pixel shader, bound and used for one draw, after
// which the device's count of skipped draws must still be zero. Pixels are not looked at and no
// constants or textures are set, so the programs need only be valid, not compute anything
// sensible. The case name is more than a label: its prefix decides which header is put before the
// code and which kind of shader is created.
struct InstructionCase {
    const char* name;
    const char* code;

    // Lets the test framework print the case by name in its messages.
    friend void PrintTo(const InstructionCase& test, std::ostream* out) { *out << test.name; }
};

// The vertex headers hold the version, the input declarations and the write of the position, so
// that a case's body lists just the instructions it is about.
constexpr const char* kVs11 = "vs.1.1\ndcl_position v0\ndcl_normal v1\nmov oPos, v0\n";
constexpr const char* kVs20 = "vs_2_0\ndcl_position v0\ndcl_normal v1\nmov oPos, v0\n";
// Model 3.0 has no oPos or oT registers; outputs are o registers that must be declared, which is
// why the Vs30 body writes o1.
constexpr const char* kVs30 = "vs_3_0\ndcl_position v0\ndcl_normal v1\ndcl_position o0\ndcl_texcoord0 o1\n"
                              "mov o0, v0\n";

// Vertex cases hold a body without a version line, while pixel cases are whole programs that start
// with their own. Names must be unique and made of letters, digits or underscores, because they
// also become test names.
std::vector<InstructionCase> Cases()
{
    return {
        {"Vs11Arithmetic",
         "add r0, v0, c1\nsub r1, r0, v1\nmad r2, r0, r1, c2\nmul r3, r2, r2\nrcp r4.x, r3.x\n"
         "rsq r4.y, r3.y\ndp3 r5, r0, r1\ndp4 r5.y, r0, r1\nmin r6, r0, r1\nmax r6, r6, r5\n"
         "slt r7, r0, r1\nsge r7, r7, r6\nexp r8, r0.x\nlog r8.y, r0.y\nlit r9, r0\ndst r9, r0, r1\n"
         "frc r10, r0\nexpp r11, r0.x\nlogp r11, r0.y\nm4x4 r0, v1, c0\nm4x3 r1.xyz, v1, c0\n"
         "m3x4 r2, v1, c0\nm3x3 r3.xyz, v1, c0\nm3x2 r4.xy, v1, c0\nmov a0.x, r0.x\n"
         "mov oD0, c[a0.x + 5]\nmov oD1, r1\nmov oT0, r2\nmov oFog, r3.x\nmov oPts, r4.x\nnop\n"},
        {"Vs20FlowControl",
         "def c0, 1, 2, 3, 4\ndefi i0, 2, 0, 1, 0\ndefb b0, true\nmova a0, c0\n"
         "pow r0, c0.x, c0.y\ncrs r1.xyz, v1, c0\nsgn r2, v1, r0, r1\nabs r3, v1\nnrm r4, v1\n"
         "sincos r5.xy, c0.x, c1, c2\nlrp r6, c0, v1, r0\nloop aL, i0\nadd r0, r0, c[aL]\n"
         "endloop\nrep i0\nmul r0, r0, c0\nendrep\nif b0\nmov oD0, r0\nelse\nmov oD0, r1\nendif\n"
         "call l0\ncallnz l1, b0\nmov oT0, r6\nret\nlabel l0\nmov r1, c0\nret\n"
         "label l1\nmov r2, c0\nret\n"},
        {"Vs2xPredicates",
         "ifc_gt c0.x, c1.x\nmov r0, c0\nendif\nrep i0\nbreakc_lt r0.x, c1.x\nadd r0, r0, c0\n"
         "break\nendrep\nsetp_ge p0, c0, c1\n(p0) mov r1, c0\nrep i0\nbreakp p0.x\nendrep\n"
         "mov oD0, r1\n"},
        {"Vs30", "sincos r0.xy, c0.x\ntexldl r1, c0, s0\nmov o1, r0\n"},
        {"Ps11Texture", "ps.1.1\ntex t0\ntexcoord t1\ntexreg2ar t2, t0\ntexreg2gb t3, t0\nmov r0, t0\n"},
        {"Ps11Bump", "ps.1.1\ntex t0\ntexbem t1, t0\ntexbeml t2, t0\nadd r0, t1, t2\n"},
        {"Ps11Matrices", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n"},
        {"Ps11Matrices3", "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\n"
                          "mov r0, t3\n"},
        {"Ps11Spec", "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\n"
                     "mov r0, t3\n"},
        {"Ps11Arithmetic",
         "ps.1.1\ndef c1, 0.5, 0.5, 0.5, 0.5\ntex t0\nmov r1, t0\n"
         "add_x2 r0.rgb, v0_bias, c1_bx2\n+sub_d2 r0.a, 1-v1.a, t0.a\n"
         "mad_sat r1, r0, c1, -t0\nmul_x4 r1, r1, r1\ndp3 r1, r1_bx2, v0\nlrp r0, c1, r1, r0\n"
         "cnd r0, r0.a, r1, c1\ntexkill t0\n"},
        {"Ps12", "ps.1.2\ntex t0\ntexreg2rgb t1, t0\ntexdp3tex t2, t0\ntexdp3 t3, t0\ncmp r0, t1, t2, t3\n"
                 "dp4 r1, t0, t1\nadd r0, r0, r1\n"},
        {"Ps12Matrix", "ps.1.2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n"},
        {"Ps13Depth", "ps.1.3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, t0\n"},
        {"Ps14", "ps.1.4\ntexcrd r0.xyz, t0\ntexld r1, t1_dz\nbem r2.rg, r0, r1\nphase\ntexld r3, r2\n"
                 "texkill r0\nmov r5.rg, r0\ntexdepth r5\nmul r0, r3, c0\n"},
        {"Ps20",
         "ps_2_0\ndcl t0\ndcl v0\ndcl_2d s0\ndcl_cube s1\ndcl_volume s2\ntexld r0, t0, s0\n"
         "texldp r1, t0, s1\ntexldb r2, t0, s2\nrcp r3, r0.x\nrsq r3, r3.x\nexp r4, r3.x\nlog r4, r4.x\n"
         "frc r5, r4\npow r5, r5.x, r4.y\ncrs r6.xyz, r0, r1\nnrm r7, r6\nabs r7, r7\n"
         "sincos r8.xy, r0.x, c0, c1\nm4x4 r9, r0, c2\nm3x2 r10.xy, r0, c2\ndp2add r11, r0, r1, c0.x\n"
         "min r0, r0, r1\nmax r0, r0, r2\ntexkill t0\nmov oC0, r0\nmov oDepth, r1.x\n"},
        {"Ps2x", "ps_2_x\ndcl t0\ndcl_2d s0\ndsx r0, t0\ndsy r1, t0\ntexldd r2, t0, s0, r0, r1\n"
                 "setp_lt p0, r0, r1\n(p0) mov r2, c0\nif b0\nmov r2, c1\nendif\nmov oC0, r2\n"},
        {"Ps30", "ps_3_0\ndcl_texcoord0 v0\ndcl_color0 v1\ndcl vPos.xy\ndcl vFace\ndcl_2d s0\n"
                 "texldl r0, v0, s0\nloop aL, i0\nadd r0, r0, c0\nendloop\nmul r0, r0, vPos.x\n"
                 "if_lt vFace, c0.x\nmov r0, v1\nendif\nmov oC0, r0\nmov oC1, r0\n"},
    };
}

} // namespace

class ShaderInstructionTest : public RenderFixture, public ::testing::WithParamInterface<InstructionCase> {};

TEST_P(ShaderInstructionTest, TranslatesAndLinks)
{
    const InstructionCase& test = GetParam();
    std::string code = test.code;
    const std::string name = test.name;
    // A name starting with "Ps" matches none of these branches and its code goes to the assembler
    // unchanged.
    if (name.rfind("Vs11", 0) == 0)
        code = kVs11 + code;
    else if (name.rfind("Vs2", 0) == 0)
        code = std::string(name == "Vs2xPredicates" ? "vs_2_x" : "vs_2_0") + (kVs20 + 6) + code;
    else if (name.rfind("Vs30", 0) == 0)
        code = std::string(kVs30) + "dcl_2d s0\n" + code;
    // The sampler is declared here because the body's texldl reads s0, and the declaration has to
    // come before the instructions.
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    // On failure the assembler's own message is added to the output, if it gave one.
    ASSERT_EQ(D3DXAssembleShader(code.c_str(), static_cast<UINT>(code.size()), nullptr, nullptr, 0, &shader,
                                 &errors),
              D3D_OK)
        << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    const auto* tokens = static_cast<const DWORD*>(shader->GetBufferPointer());
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    // One of the two pointers is filled and the other stays null, so the other stage of the draw
    // is left to the fixed function.
    if (name.rfind("Vs", 0) == 0) {
        ASSERT_EQ(device->CreateVertexShader(tokens, &vertex), D3D_OK);
        device->SetVertexShader(vertex);
    } else {
        ASSERT_EQ(device->CreatePixelShader(tokens, &pixel), D3D_OK);
        device->SetPixelShader(pixel);
    }
    // The tokens point into this buffer, so it can go only after the shader has been created from
    // them.
    shader->Release();
    // The rectangle covers the whole 64 x 64 target. The draw is what the final check rests on,
    // since creating a shader does not by itself show that the two stages link.
    DrawScreenRect(0, 0, 64, 64);
    // Both stages are unbound before the test gives up its own reference.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    if (vertex != nullptr)
        vertex->Release();
    if (pixel != nullptr)
        pixel->Release();
    // The count is compared with zero, not with a value taken before the draw, so a draw skipped
    // earlier on this device would fail the test too.
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
}

// The name is turned into a std::string because the generator must return one.
INSTANTIATE_TEST_SUITE_P(Instructions, ShaderInstructionTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace RenderTest
