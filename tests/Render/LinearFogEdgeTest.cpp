// Linear fog whose start equals its end: vertex fog covers everything; table fog
// covers what lies beyond the start and leaves what is nearer; with the fixed stages
// and behind a pixel shader.
#include "ShaderFixture.h"

#include <bit>

namespace RenderTest {
namespace {

// Each case draws a quad at one depth with linear fog of a single kind and expects either the
// plain vertex colour or the plain fog colour, never a blend. The usual factor, (end - distance) /
// (end - start), would divide by zero here, so the table of cases spells out the result for each
// side of the fog distance. Cases with a pixel shader repeat some of the fixed-stage ones and
// expect the same colours.
constexpr D3DCOLOR kVertexColor = 0xFF336699;
constexpr D3DCOLOR kFogColor = 0xFFFFFFFF;
constexpr float kFogDistance = 2.0f;

enum class FogKind { Vertex, Table };

struct FogEdgeCase {
    const char* name;
    FogKind kind;
    float depth;
    bool pixelShader;
    D3DCOLOR expected;

    friend void PrintTo(const FogEdgeCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<FogEdgeCase> Cases()
{
    return {
        {"VertexFogNearer", FogKind::Vertex, 1.0f, false, kFogColor},
        {"VertexFogAtTheStart", FogKind::Vertex, kFogDistance, false, kFogColor},
        {"VertexFogBeyond", FogKind::Vertex, 3.0f, false, kFogColor},
        {"PixelShaderVertexFogNearer", FogKind::Vertex, 1.0f, true, kFogColor},
        {"TableFogNearer", FogKind::Table, 1.0f, false, kVertexColor},
        {"TableFogBeyond", FogKind::Table, 3.0f, false, kFogColor},
        {"PixelShaderTableFogNearer", FogKind::Table, 1.0f, true, kVertexColor},
        {"PixelShaderTableFogBeyond", FogKind::Table, 3.0f, true, kFogColor},
    };
}

class LinearFogEdgeTest : public ShaderFixture, public ::testing::WithParamInterface<FogEdgeCase> {};

TEST_P(LinearFogEdgeTest, FullyFoggedBeyondTheStart)
{
    const FogEdgeCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    SetCamera();
    // Without lighting the vertex colour reaches the fog unchanged, and the vertices need no
    // normal.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, kFogColor);
    // Sets the mode for one kind of fog only, so that the other kind does not decide the result.
    device->SetRenderState(test.kind == FogKind::Vertex ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE,
                           D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(kFogDistance));
    device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(kFogDistance));
    // The shader just passes the interpolated vertex colour through, so any change of colour comes
    // from the fog.
    if (test.pixelShader)
        UsePixelShader("ps_2_0\ndcl v0\nmov oC0, v0\n");
    // Growing the quad with its depth keeps its size on screen the same under perspective: 0.1 at
    // depth 1 and 0.3 at depth 3.
    const float h = 0.1f * test.depth, z = test.depth;
    const std::vector<ColorVertex> quad = {{-h, h, z, kVertexColor}, {h, h, z, kVertexColor},
                                           {h, -h, z, kVertexColor}, {-h, h, z, kVertexColor},
                                           {h, -h, z, kVertexColor}, {-h, -h, z, kVertexColor}};
    Draw(D3DPT_TRIANGLELIST, kColorFvf, quad, 2);
    const D3DCOLOR actual = Frame().At(32, 32);
    // The two possible colours differ by 102 or more in every channel, so a tolerance of 2 cannot
    // confuse them.
    EXPECT_LE(TestSupport::ColorDistance(actual, test.expected), 2)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << test.expected;
}

INSTANTIATE_TEST_SUITE_P(Fog, LinearFogEdgeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FogEdgeCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
