// Points drawn with shaders: a vertex shader that writes no size draws points of
// D3DRS_POINTSIZE; point sprites give a pixel shader texture coordinates running
// across the sprite (a 2x2 texture shows one texel per quarter).
#include "ShaderFixture.h"

#include <array>
#include <bit>

namespace RenderTest {
namespace {

// Opaque colours, so the alpha byte of an expected value matches a frame cleared to opaque black.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
// A point of 16 pixels centred on 32 covers 24 to 40, so the quarter middles lie at 28 and 36. A
// point left at size 1 would miss all four of them.
constexpr float kSpriteSize = 16.0f;
constexpr int kCentre = 32;
constexpr int kQuarter = 4; // pixels from the centre to the middle of a quarter

// vs writes no point size; the point's colour is red.
constexpr const char* kVsNoSize = "vs_1_1\ndef c0, 1, 0, 0, 1\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\n";
// c1.x repeats kSpriteSize as a literal because the shader text cannot refer to the constant.
// Change the two together.
constexpr const char* kVsSize = "vs_1_1\ndef c0, 1, 0, 0, 1\ndef c1, 16, 0, 0, 0\ndcl_position v0\n"
                                "mov oPos, v0\nmov oD0, c0\nmov oPts, c1.x\n";
// Model 3 outputs are declared by semantic. There is no point size among them and no texture
// coordinate either, so a pixel shader that reads texcoord0 after this one depends on the sprite
// for it.
constexpr const char* kVs30NoSize = "vs_3_0\ndef c0, 1, 0, 0, 1\ndcl_position v0\ndcl_position o0\n"
                                    "dcl_color o1\nmov o0, v0\nmov o1, c0\n";
constexpr const char* kHlslVsNoSize =
    "float4 main(float4 position : POSITION, out float4 color : COLOR0) : POSITION\n"
    "{\n    color = float4(1, 0, 0, 1);\n    return position;\n}\n";
constexpr const char* kHlslPsSample =
    "sampler texels : register(s0);\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(texels, uv); }\n";
constexpr const char* kPs20Sample = "ps_2_0\ndcl t0\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n";
constexpr const char* kPs11Sample = "ps_1_1\ntex t0\nmov r0, t0\n";
constexpr const char* kPs30Sample = "ps_3_0\ndcl_texcoord0 v0\ndcl_2d s0\ntexld r0, v0, s0\nmov oC0, r0\n";

// One row of the test table. The four quarters are the whole expectation: one colour repeated for
// a plain point, four different ones for a sprite.
struct PointCase {
    const char* name;
    const char* vertexShader; // nullptr: a pre-transformed vertex
    const char* pixelShader;  // nullptr: the fixed stages
    bool sprite;
    // Cases whose shader writes oPts set this to 1, so that only the shader's 16 can make the
    // point reach the quarters.
    float stateSize;
    std::array<D3DCOLOR, 4> quarters; // upper left, upper right, lower left, lower right

    // GoogleTest finds this friend by argument-dependent lookup and prints the name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const PointCase& test, std::ostream* out) { *out << test.name; }
};

std::vector<PointCase> Cases()
{
    const std::array<D3DCOLOR, 4> red = {kRed, kRed, kRed, kRed};
    // The order is that of the 2x2 texture in BindTexels, row by row, and also that of the
    // quarters. All three have to agree.
    const std::array<D3DCOLOR, 4> texels = {kRed, kGreen, kBlue, kWhite};
    return {
        {"VertexShaderWithoutSizeUsesTheState", kVsNoSize, nullptr, false, kSpriteSize, red},
        {"Vs30WithoutSizeUsesTheState", kVs30NoSize, nullptr, false, kSpriteSize, red},
        {"VertexShaderSize", kVsSize, nullptr, false, 1.0f, red},
        {"HlslVertexShaderWithoutSizeUsesTheState", kHlslVsNoSize, nullptr, false, kSpriteSize, red},
        {"SpriteWithHlslPixelShader", kVsNoSize, kHlslPsSample, true, kSpriteSize, texels},
        {"SpriteWithPs20AndStateSize", kVsNoSize, kPs20Sample, true, kSpriteSize, texels},
        {"SpriteWithPs20AndShaderSize", kVsSize, kPs20Sample, true, 1.0f, texels},
        {"SpriteWithPs11", kVsSize, kPs11Sample, true, 1.0f, texels},
        {"SpriteWithPs30", kVs30NoSize, kPs30Sample, true, kSpriteSize, texels},
        {"SpriteWithFixedVertexStage", nullptr, kPs20Sample, true, kSpriteSize, texels},
        {"SpriteWithFixedStages", nullptr, nullptr, true, kSpriteSize, texels},
    };
}

class PointSpriteFixture : public ShaderFixture {
protected:
    void TearDown() override
    {
        // The texture is unbound before its own reference is released, and the base TearDown comes
        // last because both steps still need the device.
        if (device != nullptr)
            device->SetTexture(0, nullptr);
        if (m_texture != nullptr)
            m_texture->Release();
        ShaderFixture::TearDown();
    }

    void BindTexels()
    {
        // The fixture holds one texture, released in TearDown, so a test calls this once.
        m_texture = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
        device->SetTexture(0, m_texture);
        // Point filtering keeps each quarter one flat texel. Column 28 lies at about 0.28 across
        // the sprite, where linear filtering would already blend red with green.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }

    // Each quarter of the square of half-size 2 * kQuarter at (x, y) against its colour.
    void ExpectQuarters(const TestSupport::Image& frame, int x, int y,
                        const std::array<D3DCOLOR, 4>& quarters)
    {
        // Offsets in the order of the quarters array. y grows downwards, so a negative y is the
        // upper row.
        const int at[4][2] = {
            {-kQuarter, -kQuarter}, {kQuarter, -kQuarter}, {-kQuarter, kQuarter}, {kQuarter, kQuarter}};
        for (int quarter = 0; quarter < 4; ++quarter) {
            const D3DCOLOR actual = frame.At(x + at[quarter][0], y + at[quarter][1]);
            EXPECT_LE(TestSupport::ColorDistance(actual, quarters[quarter]), 2)
                << "quarter " << quarter << std::hex << ": drawn 0x" << actual << ", computed 0x"
                << quarters[quarter];
        }
    }

private:
    IDirect3DTexture9* m_texture = nullptr;
};

class ShaderPointsTest : public PointSpriteFixture, public ::testing::WithParamInterface<PointCase> {};

TEST_P(ShaderPointsTest, PointCoversItsSizeWithItsCoordinates)
{
    const PointCase& test = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Float render states travel as the bits of the float: 16.0f is passed as 0x41800000. A plain
    // numeric cast would pass the integer 16, which reads back as a tiny float.
    device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(test.stateSize));
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, test.sprite ? TRUE : FALSE);
    if (test.sprite)
        BindTexels();
    if (test.vertexShader != nullptr)
        UseVertexShader(test.vertexShader);
    if (test.pixelShader != nullptr)
        UsePixelShader(test.pixelShader);
    if (test.vertexShader != nullptr) {
        // The shaders copy the position unchanged, so this is clip space: (0, 0) is the middle of
        // the target, the same place as kCentre in the other branch.
        const std::vector<ColorVertex> point = {{0, 0, 0.5f, kRed}};
        Draw(D3DPT_POINTLIST, kColorFvf, point, 1);
    } else {
        // White leaves the texels unchanged when the fixed stages multiply by diffuse. The
        // vertex's own coordinates are (0, 0), so without sprite coordinates all four quarters
        // would come out red.
        const std::vector<ScreenVertex> point = {{kCentre, kCentre, 0.5f, 1, kWhite, 0, 0}};
        Draw(D3DPT_POINTLIST, kScreenFvf, point, 1);
    }
    ExpectQuarters(Frame(), kCentre, kCentre, test.quarters);
}

// Point sprites change only points: rectangles drawn with the state on map the
// texture by their own coordinates, with the fixed stages (left) and a pixel shader
// (right).
TEST_F(PointSpriteFixture, SpriteStateLeavesTrianglesAlone)
{
    const std::array<D3DCOLOR, 4> texels = {kRed, kGreen, kBlue, kWhite};
    // The rectangles span columns 8 to 24 and 40 to 56, rows 24 to 40. Each is as large as a
    // sprite, so ExpectQuarters fits them too.
    constexpr float kHalf = 2 * kQuarter, kLeft = 16, kRight = 48;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    BindTexels();
    DrawScreenRect(kLeft - kHalf, kCentre - kHalf, kLeft + kHalf, kCentre + kHalf);
    // Set between the two draws, so the left rectangle goes through the fixed stages and only the
    // right one through the shader.
    UsePixelShader(kPs20Sample);
    DrawScreenRect(kRight - kHalf, kCentre - kHalf, kRight + kHalf, kCentre + kHalf);
    const TestSupport::Image frame = Frame();
    ExpectQuarters(frame, static_cast<int>(kLeft), kCentre, texels);
    ExpectQuarters(frame, static_cast<int>(kRight), kCentre, texels);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Points, ShaderPointsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PointCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
