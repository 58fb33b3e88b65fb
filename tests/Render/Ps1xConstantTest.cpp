// Pixel shader 1.x constants read clamped to [-1, 1]; from model 2.0 on they read
// as set.
#include "ShaderFixture.h"

#include <array>

namespace RenderTest {
namespace {

// Each case runs one multiply-add over three constants and compares the pixel drawn with a colour
// worked out by hand. Only c0 varies, and its values outside [-1, 1] tell a clamped read from a
// plain one. The case supplies the shader text and c0, the test uploads c0 to c2, draws a small
// rectangle and reads a pixel inside it.
struct ConstantCase {
    const char* name;
    const char* shader; // r0 / oC0 = c0 * c1 + c2
    std::array<float, 4> c0;
    D3DCOLOR expected;

    friend void PrintTo(const ConstantCase& test, std::ostream* out) { *out << test.name; }
};

constexpr const char* kPs11 = "ps_1_1\nmad r0, c0, c1, c2\n";
constexpr const char* kPs14 = "ps_1_4\nmad r0, c0, c1, c2\n";
// The def inside the shader takes precedence over the c0 set on the device. That case sets zeros,
// which would give 0xFF00BF00 if they were read.
constexpr const char* kPs11Defined = "ps_1_1\ndef c0, 4, -2, 0.5, 1\nmad r0, c0, c1, c2\n";
constexpr const char* kPs20 = "ps_2_0\nmad r0, c0, c1, c2\nmov oC0, r0\n";

// c1 = 0.25, c2 = (0, 0.75, 0, 1): red = c0.r / 4, green = c0.g / 4 + 0.75, blue = c0.b / 4.
std::vector<ConstantCase> Cases()
{
    // Clamped, (4, -2, 0.5) becomes (1, -1, 0.5): red 0.25 is 0x40, green -0.25 + 0.75 = 0.5 is
    // 0x80, blue 0.125 is 0x20. Unclamped, red is 1 and green -0.5 + 0.75 = 0.25, hence
    // 0xFFFF4020.
    return {
        {"Ps11ClampsAboveOne", kPs11, {4, -2, 0.5f, 1}, 0xFF408020},
        {"Ps14ClampsAboveOne", kPs14, {4, -2, 0.5f, 1}, 0xFF408020},
        {"Ps20ReadsAsSet", kPs20, {4, -2, 0.5f, 1}, 0xFFFF4020},
        {"Ps11DefinedClampsAboveOne", kPs11Defined, {0, 0, 0, 0}, 0xFF408020},
        {"Ps11InRange", kPs11, {0.5f, -0.5f, 1, 1}, 0xFF209F40},
    };
}

class Ps1xConstantTest : public ShaderFixture, public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(Ps1xConstantTest, ConstantsReadClampedInModel1)
{
    const ConstantCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UsePixelShader(test.shader);
    const float constants[3][4] = {
        {test.c0[0], test.c0[1], test.c0[2], test.c0[3]}, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0.75f, 0, 1}};
    device->SetPixelShaderConstantF(0, &constants[0][0], 3);
    DrawScreenRect(0, 0, 8, 8);
    const D3DCOLOR actual = Frame().At(4, 4);
    EXPECT_LE(TestSupport::ColorDistance(actual, test.expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << test.expected;
}

INSTANTIATE_TEST_SUITE_P(Constants, Ps1xConstantTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ConstantCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
