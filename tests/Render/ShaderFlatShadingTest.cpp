// D3DSHADE_FLAT with a pixel shader of model 1.x or 2.0 bound: the colour registers
// hold the first vertex's colour across the whole triangle.
#include "ShaderFixture.h"

namespace RenderTest {
namespace {

constexpr D3DCOLOR kFirst = 0xFFFF0000, kSecond = 0xFF00FF00, kThird = 0xFF0000FF;

struct FlatCase {
    const char* name;
    const char* vertexShader; // nullptr: the fixed vertex stage
    const char* pixelShader;
    DWORD shadeMode;
    bool interpolated; // the pixel's colour mixes the three vertices'

    friend void PrintTo(const FlatCase& test, std::ostream* out) { *out << test.name; }
};

constexpr const char* kVs11 = "vs_1_1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n";
constexpr const char* kPs11 = "ps_1_1\nmov r0, v0\n";
constexpr const char* kPs14 = "ps_1_4\nmov r0, v0\n";
constexpr const char* kPs20 = "ps_2_0\ndcl v0\nmov oC0, v0\n";

std::vector<FlatCase> Cases()
{
    return {
        {"Ps11", nullptr, kPs11, D3DSHADE_FLAT, false},
        {"Ps14", nullptr, kPs14, D3DSHADE_FLAT, false},
        {"Ps20", nullptr, kPs20, D3DSHADE_FLAT, false},
        {"Ps20WithVertexShader", kVs11, kPs20, D3DSHADE_FLAT, false},
        {"Ps11WithVertexShader", kVs11, kPs11, D3DSHADE_FLAT, false},
        {"Ps20Gouraud", nullptr, kPs20, D3DSHADE_GOURAUD, true},
    };
}

class ShaderFlatShadingTest : public ShaderFixture, public ::testing::WithParamInterface<FlatCase> {};

TEST_P(ShaderFlatShadingTest, ColourIsTheFirstVertexs)
{
    const FlatCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_SHADEMODE, test.shadeMode);
    if (test.vertexShader != nullptr)
        UseVertexShader(test.vertexShader);
    UsePixelShader(test.pixelShader);
    // A triangle over the upper-left half of the target, in clip space with w = 1.
    const std::vector<ColorVertex> triangle = {
        {-1, 1, 0.5f, kFirst}, {1, 1, 0.5f, kSecond}, {-1, -1, 0.5f, kThird}};
    if (test.vertexShader != nullptr) {
        Draw(D3DPT_TRIANGLELIST, kColorFvf, triangle, 1);
    } else {
        const std::vector<ScreenVertex> screen = {{0, 0, 0.5f, 1, kFirst, 0, 0},
                                                  {kSize, 0, 0.5f, 1, kSecond, 0, 0},
                                                  {0, kSize, 0.5f, 1, kThird, 0, 0}};
        Draw(D3DPT_TRIANGLELIST, kScreenFvf, screen, 1);
    }
    const TestSupport::Image frame = Frame();
    // Near the second and the third vertex.
    for (const auto& [x, y] : {std::pair{56, 4}, std::pair{4, 56}}) {
        const D3DCOLOR actual = frame.At(x, y);
        if (test.interpolated)
            EXPECT_GT(TestSupport::ColorDistance(actual, kFirst), 64) << std::hex << actual;
        else
            EXPECT_LE(TestSupport::ColorDistance(actual, kFirst), 2) << std::hex << actual;
    }
}

INSTANTIATE_TEST_SUITE_P(ShadeModes, ShaderFlatShadingTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FlatCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
