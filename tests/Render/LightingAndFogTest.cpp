// Lights, material sources and fog modes at the centre of a small camera-facing quad
// two units away (normal towards the camera), against the colour the test computes.
#include "RenderFixture.h"

#include <bit>
#include <cmath>
#include <functional>

namespace RenderTest {
namespace {

// Each case pairs a callback that changes device state with a colour worked out on the CPU from
// the lighting or fog formula. The test body sets up a common camera, white material and dim
// ambient, then runs the callback, so a case states only what differs and may override the common
// values. It then draws the quad and compares one pixel with the expected colour. Lit cases add
// their light to the ambient term, while fog cases switch lighting off and blend the vertex
// colour.
struct NormalColorVertex { // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE
    float x, y, z, nx, ny, nz;
    D3DCOLOR color;
};
// Must describe NormalColorVertex exactly and in this order: 12 bytes of position, 12 of normal, 4
// of colour.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kVertexColor = 0xFF336699;
// Through the white material this adds 0x20 / 255 to each channel, the base term in the expected
// greys of the light cases.
constexpr D3DCOLOR kAmbient = 0xFF202020;

struct LightingCase {
    const char* name;
    std::function<void(IDirect3DDevice9*)> setUp;
    D3DCOLOR expected;

    friend void PrintTo(const LightingCase& test, std::ostream* out) { *out << test.name; }
};

// Clamps before scaling, so a sum above 1 saturates at 255 and cannot spill into the next channel.
// For example 0x20 / 255 + 0.6 gives 32 + 153 = 185, or 0xFFB9B9B9.
D3DCOLOR Grey(float value)
{
    const auto byte = static_cast<D3DCOLOR>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    return 0xFF000000u | byte << 16 | byte << 8 | byte;
}

// Render states carry floats as their raw bits, so 0.5f must arrive as 0x3F000000; a numeric cast
// would pass 0.
DWORD Float(float value)
{
    return std::bit_cast<DWORD>(value);
}

// Position stays zero, which puts point and spot lights at the origin, and the direction points
// along +z at the quad. Attenuation0 of 1 with the other factors zero means no falloff with
// distance. Specular and ambient stay black unless a case sets them.
D3DLIGHT9 WhiteLight(D3DLIGHTTYPE type)
{
    D3DLIGHT9 light{};
    light.Type = type;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    light.Range = 100;
    light.Attenuation0 = 1;
    return light;
}

void SetLight(IDirect3DDevice9* device, const D3DLIGHT9& light)
{
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
}

std::vector<LightingCase> Cases()
{
    return {
        {"PointLightAttenuation",
         [](IDirect3DDevice9* device) {
             D3DLIGHT9 light = WhiteLight(D3DLIGHT_POINT);
             light.Attenuation1 = 0.5f; // 1 / (1 + 0.5 x 2) at the centre
             SetLight(device, light);
         },
         Grey(0x20 / 255.0f + 0.5f)},
        {"PointLightOutOfRange",
         [](IDirect3DDevice9* device) {
             D3DLIGHT9 light = WhiteLight(D3DLIGHT_POINT);
             // The quad is 2 units from the light, past this range, so only ambient remains.
             light.Range = 1.5f;
             SetLight(device, light);
         },
         Grey(0x20 / 255.0f)},
        {"SpotLightInsideTheCone",
         [](IDirect3DDevice9* device) {
             D3DLIGHT9 light = WhiteLight(D3DLIGHT_SPOT);
             light.Diffuse = {0.6f, 0.6f, 0.6f, 1};
             // Cone angles are full angles in radians. The quad's corners lie about 0.07 off the
             // axis, well within half of Theta, 0.25, so the light arrives at full strength.
             light.Theta = 0.5f;
             light.Phi = 1.0f;
             light.Falloff = 1;
             SetLight(device, light);
         },
         Grey(0x20 / 255.0f + 0.6f)},
        {"SpotLightOutsideTheCone",
         [](IDirect3DDevice9* device) {
             D3DLIGHT9 light = WhiteLight(D3DLIGHT_SPOT);
             // Turns the axis 90 degrees away from the quad, about 1.57 radians against half of
             // Phi, 0.5.
             light.Direction = {1, 0, 0};
             light.Theta = 0.5f;
             light.Phi = 1.0f;
             SetLight(device, light);
         },
         Grey(0x20 / 255.0f)},
        {"Specular",
         [](IDirect3DDevice9* device) {
             D3DLIGHT9 light = WhiteLight(D3DLIGHT_DIRECTIONAL);
             // With diffuse black, only the highlight adds to ambient. At the centre the normal,
             // light and view directions line up, so the cosine is 1 and the power of 10 leaves
             // 0.5 unchanged.
             light.Diffuse = {0, 0, 0, 1};
             light.Specular = {0.5f, 0.5f, 0.5f, 1};
             SetLight(device, light);
             device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         },
         Grey(0x20 / 255.0f + 0.5f)},
        {"EmissiveFromTheVertexColour",
         [](IDirect3DDevice9* device) {
             // With ambient at 0 and no light enabled, the emissive term is the only source of
             // colour.
             device->SetRenderState(D3DRS_AMBIENT, 0);
             device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
             device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         },
         kVertexColor},
        {"ExpVertexFog",
         [](IDirect3DDevice9* device) {
             device->SetRenderState(D3DRS_LIGHTING, FALSE);
             device->SetRenderState(D3DRS_FOGENABLE, TRUE);
             device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
             device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
             device->SetRenderState(D3DRS_FOGDENSITY, Float(0.5f));
         },
         // the vertex colour, fogged by e^-(0.5 x 2) towards white
         [] {
             // f is about 0.368, the share of the vertex colour that survives; red becomes 51 x
             // 0.368 + 255 x 0.632, about 180.
             const float f = std::exp(-1.0f);
             const auto mix = [f](int c) {
                 return static_cast<D3DCOLOR>(std::lround((c / 255.0f * f + (1 - f)) * 255));
             };
             return 0xFF000000u | mix(0x33) << 16 | mix(0x66) << 8 | mix(0x99);
         }()},
        {"Exp2TableFog",
         [](IDirect3DDevice9* device) {
             device->SetRenderState(D3DRS_LIGHTING, FALSE);
             device->SetRenderState(D3DRS_FOGENABLE, TRUE);
             device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
             device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
             device->SetRenderState(D3DRS_FOGDENSITY, Float(0.25f));
         },
         [] {
             // Black fog adds nothing, so scaling by f, about 0.779, is enough: red goes from 51
             // to 40.
             const float f = std::exp(-0.25f); // (0.25 x 2)^2
             const auto scale = [f](int c) { return static_cast<D3DCOLOR>(std::lround(c * f)); };
             return 0xFF000000u | scale(0x33) << 16 | scale(0x66) << 8 | scale(0x99);
         }()},
    };
}

class LightingAndFogTest : public RenderFixture, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(LightingAndFogTest, CentreHasTheComputedColour)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    SetCamera();
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {1, 1, 1, 1};
    material.Power = 10;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, kAmbient);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    // Runs after the common state so that a case can replace it, as EmissiveFromTheVertexColour
    // does with the ambient.
    GetParam().setUp(device);
    // Lighting is per vertex: a quad small enough (about six pixels across) that its
    // corners see the light as its centre does.
    const float h = 0.1f;
    // Both triangles run clockwise as seen from the camera, the winding that Direct3D's default
    // culling keeps.
    const std::vector<NormalColorVertex> quad = {
        {-h, h, 2, 0, 0, -1, kVertexColor}, {h, h, 2, 0, 0, -1, kVertexColor},
        {h, -h, 2, 0, 0, -1, kVertexColor}, {-h, h, 2, 0, 0, -1, kVertexColor},
        {h, -h, 2, 0, 0, -1, kVertexColor}, {-h, -h, 2, 0, 0, -1, kVertexColor}};
    Draw(D3DPT_TRIANGLELIST, kFvf, quad, 2);
    const D3DCOLOR actual = Frame().At(32, 32);
    EXPECT_LE(TestSupport::ColorDistance(actual, GetParam().expected), 3)
        << std::hex << "drawn 0x" << actual << ", computed 0x" << GetParam().expected;
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LightingAndFogTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LightingCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
