// What a pixel shader reads from the fixed-function vertex stage and what texkill
// tests: a coordinate set of fewer than four components reaches the shader with the
// default fill (0 for y and z, 1 for w); texkill tests x, y, z and w from ps_2_0 on,
// x, y and z before.
#include "ShaderFixture.h"

namespace RenderTest {
namespace {

constexpr D3DCOLOR kClear = 0xFF000000;

struct PixelInputCase {
    const char* name;
    const char* shader;
    UINT size;      // components of the coordinate set
    float coord[4]; // of which the first `size` are given
    D3DCOLOR expected;

    friend void PrintTo(const PixelInputCase& test, std::ostream* out) { *out << test.name; }
};

constexpr const char* kPs20Coord = "ps_2_0\ndcl t0\nmov oC0, t0\n";
constexpr const char* kPs20CoordW = "ps_2_0\ndcl t0\nmov oC0, t0.w\n";
constexpr const char* kPs14Texcrd = "ps_1_4\ntexcrd r0.rgb, t0\n";
constexpr const char* kPs11Kill = "ps_1_1\ndef c0, 1, 1, 1, 1\ntexkill t0\nmov r0, c0\n";
constexpr const char* kPs14Kill = "ps_1_4\ndef c0, 1, 1, 1, 1\ntexkill t0\nmov r0, c0\n";
constexpr const char* kPs20Kill = "ps_2_0\ndef c0, 1, 1, 1, 1\ndcl t0\ntexkill t0\nmov oC0, c0\n";

constexpr D3DCOLOR kKept = 0xFFFFFFFF;

std::vector<PixelInputCase> Cases()
{
    return {
        {"TwoComponentsFillZWithZero", kPs20Coord, 2, {0.25f, 0.75f}, 0xFF40BF00},
        {"TwoComponentsFillWWithOne", kPs20CoordW, 2, {0.25f, 0.75f}, 0xFFFFFFFF},
        {"OneComponentFillsYWithZero", kPs20Coord, 1, {0.25f}, 0xFF400000},
        {"ThreeComponentsFillWWithOne", kPs20CoordW, 3, {0.25f, 0.75f, 0.5f}, 0xFFFFFFFF},
        {"TexcrdReadsZeroZ", kPs14Texcrd, 2, {0.25f, 0.75f}, 0xFF40BF00},
        {"Ps20KillsOnNegativeW", kPs20Kill, 4, {0.5f, 0.5f, 0.5f, -0.5f}, kClear},
        {"Ps20KillsOnNegativeZ", kPs20Kill, 4, {0.5f, 0.5f, -0.5f, 0.5f}, kClear},
        {"Ps20KeepsNonNegative", kPs20Kill, 4, {0.5f, 0.5f, 0.0f, 0.5f}, kKept},
        {"Ps11IgnoresW", kPs11Kill, 4, {0.5f, 0.5f, 0.5f, -0.5f}, kKept},
        {"Ps11KillsOnNegativeY", kPs11Kill, 4, {0.5f, -0.5f, 0.5f, 0.5f}, kClear},
        {"Ps14IgnoresW", kPs14Kill, 4, {0.5f, 0.5f, 0.5f, -0.5f}, kKept},
    };
}

class PixelShaderInputsTest : public ShaderFixture, public ::testing::WithParamInterface<PixelInputCase> {};

TEST_P(PixelShaderInputsTest, ShaderSeesTheDeviceInputs)
{
    const PixelInputCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    UsePixelShader(test.shader);
    DrawRectWithTexcoord(0, 0, 8, 8, test.coord, test.size);
    const D3DCOLOR actual = Frame().At(4, 4);
    EXPECT_LE(TestSupport::ColorDistance(actual, test.expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << test.expected;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PixelShaderInputsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PixelInputCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace RenderTest
