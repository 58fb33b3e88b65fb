/*
 * Checks the state a Direct3D 9 device keeps between calls, without drawing anything: what a new
 * device starts with, what it gives back after a change, and which indexes and values it refuses.
 * The tests work on the fixture's device, mostly by a set call followed by the matching get call.
 * Expected starting values for render states stand in one table, while those for texture stages
 * are built inside their test because some depend on the stage. Limits are tested in pairs where
 * possible, with the last index that is accepted and the first that is not.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include <bit>

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

// Float states travel through the API as DWORDs holding the float's bits. F(1.0f) is therefore
// 0x3F800000, where a plain conversion would give 1.
constexpr DWORD F(float value)
{
    return std::bit_cast<DWORD>(value);
}

// The values the device manager seeds as those of a new device with an automatic
// depth surface.
const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
} kSeededRenderStates[] = {
    {D3DRS_ZENABLE, 1},
    {D3DRS_FILLMODE, 3},
    {D3DRS_SHADEMODE, 2},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_LASTPIXEL, 1},
    {D3DRS_SRCBLEND, 2},
    {D3DRS_DESTBLEND, 1},
    {D3DRS_CULLMODE, 3},
    {D3DRS_ZFUNC, 4},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, 8},
    {D3DRS_DITHERENABLE, 0},
    {D3DRS_ALPHABLENDENABLE, 0},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_SPECULARENABLE, 0},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, 0},
    {D3DRS_FOGSTART, F(0.0f)},
    {D3DRS_FOGEND, F(1.0f)},
    {D3DRS_FOGDENSITY, F(1.0f)},
    {D3DRS_RANGEFOGENABLE, 0},
    {D3DRS_STENCILENABLE, 0},
    {D3DRS_STENCILFAIL, 1},
    {D3DRS_STENCILZFAIL, 1},
    {D3DRS_STENCILPASS, 1},
    {D3DRS_STENCILFUNC, 8},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, 1},
    {D3DRS_LIGHTING, 1},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, 0},
    {D3DRS_COLORVERTEX, 1},
    {D3DRS_LOCALVIEWER, 1},
    {D3DRS_NORMALIZENORMALS, 0},
    {D3DRS_DIFFUSEMATERIALSOURCE, 1},
    {D3DRS_SPECULARMATERIALSOURCE, 2},
    {D3DRS_AMBIENTMATERIALSOURCE, 0},
    {D3DRS_EMISSIVEMATERIALSOURCE, 0},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, F(1.0f)},
    {D3DRS_POINTSIZE_MIN, F(1.0f)},
    {D3DRS_POINTSPRITEENABLE, 0},
    {D3DRS_POINTSCALEENABLE, 0},
    {D3DRS_POINTSCALE_A, F(1.0f)},
    {D3DRS_POINTSCALE_B, F(0.0f)},
    {D3DRS_POINTSCALE_C, F(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE},
    {D3DRS_POINTSIZE_MAX, F(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0x0F},
    {D3DRS_TWEENFACTOR, F(0.0f)},
    {D3DRS_BLENDOP, 1},
    {D3DRS_DEPTHBIAS, 0},
};
// A row lost or added by accident stops the build; change the number together with the table.
static_assert(std::size(kSeededRenderStates) == 69);

TEST_F(DeviceTest, FreshDeviceHoldsTheSeededRenderStates)
{
    for (const auto& entry : kSeededRenderStates) {
        // This value is in no row of the table, so a call that returns D3D_OK without writing
        // anything still fails the comparison.
        DWORD value = 0x12345678;
        ASSERT_EQ(device->GetRenderState(entry.state, &value), D3D_OK);
        EXPECT_EQ(value, entry.value) << "render state " << entry.state;
    }
}

TEST_F(DeviceTest, ZEnableStartsOffWithoutAutomaticDepthSurface)
{
    // The last argument turns the automatic depth surface off. This is the one difference that
    // makes ZENABLE start at 0 here and at 1 in the table.
    ASSERT_EQ(CreateDevice(D3D9Test::WindowedParams(640, 480, false)), D3D_OK);
    // Starts as the opposite of the expected value, so that an untouched variable is noticed.
    DWORD value = 1;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_FALSE));
    Com<IDirect3DSurface9> depth;
    EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
}

TEST_F(DeviceTest, FreshDeviceHoldsTheSeededStageAndSamplerStates)
{
    for (DWORD stage = 0; stage < 8; ++stage) {
        // Built anew for each stage because three entries depend on it: COLOROP, ALPHAOP and
        // TEXCOORDINDEX are 4, 2 and 0 for stage 0, but 1, 1 and 3 for stage 3.
        const struct {
            D3DTEXTURESTAGESTATETYPE type;
            DWORD value;
        } stageStates[] = {
            {D3DTSS_COLOROP, stage == 0 ? 4u : 1u},
            {D3DTSS_COLORARG1, 2},
            {D3DTSS_COLORARG2, 1},
            {D3DTSS_ALPHAOP, stage == 0 ? 2u : 1u},
            {D3DTSS_ALPHAARG1, 2},
            {D3DTSS_ALPHAARG2, 1},
            {D3DTSS_BUMPENVMAT00, F(0.0f)},
            {D3DTSS_BUMPENVMAT11, F(0.0f)},
            {D3DTSS_TEXCOORDINDEX, stage},
            {D3DTSS_BUMPENVLSCALE, F(0.0f)},
            {D3DTSS_BUMPENVLOFFSET, F(0.0f)},
            {D3DTSS_TEXTURETRANSFORMFLAGS, 0},
            {D3DTSS_COLORARG0, 1},
            {D3DTSS_ALPHAARG0, 1},
            {D3DTSS_RESULTARG, 1},
        };
        for (const auto& entry : stageStates) {
            DWORD value = 0x12345678;
            ASSERT_EQ(device->GetTextureStageState(stage, entry.type, &value), D3D_OK);
            EXPECT_EQ(value, entry.value) << "stage " << stage << " type " << entry.type;
        }
        // Unlike the stage states, these are the same for each of the eight samplers read.
        const struct {
            D3DSAMPLERSTATETYPE type;
            DWORD value;
        } samplerStates[] = {
            {D3DSAMP_ADDRESSU, 1},      {D3DSAMP_ADDRESSV, 1},      {D3DSAMP_ADDRESSW, 1},
            {D3DSAMP_BORDERCOLOR, 0},   {D3DSAMP_MAGFILTER, 1},     {D3DSAMP_MINFILTER, 1},
            {D3DSAMP_MIPFILTER, 0},     {D3DSAMP_MIPMAPLODBIAS, 0}, {D3DSAMP_MAXMIPLEVEL, 0},
            {D3DSAMP_MAXANISOTROPY, 1}, {D3DSAMP_SRGBTEXTURE, 0},   {D3DSAMP_ELEMENTINDEX, 0},
            {D3DSAMP_DMAPOFFSET, 0},
        };
        for (const auto& entry : samplerStates) {
            DWORD value = 0x12345678;
            ASSERT_EQ(device->GetSamplerState(stage, entry.type, &value), D3D_OK);
            EXPECT_EQ(value, entry.value) << "sampler " << stage << " type " << entry.type;
        }
    }
}

// The accepted calls use the highest render state, stage and sampler, so the range checks are
// tested right at their edge.
TEST_F(DeviceTest, StatesRoundTripAndRefuseNumbersOutOfRange)
{
    EXPECT_EQ(device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX), D3D_OK);
    EXPECT_EQ(device->SetTextureStageState(7, D3DTSS_CONSTANT, 0xABCDEF01), D3D_OK);
    EXPECT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    // One variable serves all three reads. The three expected values differ, so a value left over
    // from the read before would be caught.
    DWORD value = 0;
    device->GetRenderState(D3DRS_BLENDOPALPHA, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLENDOP_MAX));
    device->GetTextureStageState(7, D3DTSS_CONSTANT, &value);
    EXPECT_EQ(value, 0xABCDEF01u);
    device->GetSamplerState(D3DVERTEXTEXTURESAMPLER3, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));

    // 210 is one past D3DRS_BLENDOPALPHA (209), and stage 8 is one past the last.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(210), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    // Sampler numbers have a gap: pixel samplers end at 15 and the vertex samplers start at 257,
    // so 16 is invalid although D3DVERTEXTEXTURESAMPLER3 (260) was accepted above.
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_MAGFILTER, 1), D3DERR_INVALIDCALL);
    // One past D3DSAMP_DMAPOFFSET (13), the last sampler state.
    EXPECT_EQ(device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(14), 1), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, TransformsStartAsIdentityAndMultiplyOnTheLeft)
{
    D3DMATRIX matrix{};
    // World matrix 255 is the last of 256 and has transform number 511; the refused 512 at the end
    // of this test is the next one.
    ASSERT_EQ(device->GetTransform(D3DTS_WORLDMATRIX(255), &matrix), D3D_OK);
    EXPECT_EQ(matrix._11, 1.0f);
    EXPECT_EQ(matrix._44, 1.0f);
    EXPECT_EQ(matrix._12, 0.0f);

    D3DMATRIX translate{};
    translate._11 = translate._22 = translate._33 = translate._44 = 1.0f;
    // Direct3D multiplies row vectors from the left, so the translation sits in the fourth row.
    translate._41 = 5.0f;
    D3DMATRIX scale{};
    scale._11 = scale._22 = scale._33 = 2.0f;
    scale._44 = 1.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &translate), D3D_OK);
    // The new _41 is row 4 of scale (0, 0, 0, 1) times column 1 of translate (1, 0, 0, 5), which
    // is 5. In the other order it would be 5 x 2 = 10, so the check of _41 tells the two orders
    // apart.
    ASSERT_EQ(device->MultiplyTransform(D3DTS_WORLD, &scale), D3D_OK);
    device->GetTransform(D3DTS_WORLD, &matrix);
    // scale x translate: the translation is not scaled.
    EXPECT_EQ(matrix._11, 2.0f);
    EXPECT_EQ(matrix._41, 5.0f);
    EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(512), &matrix), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, LightsMaterialAndClipPlanes)
{
    D3DLIGHT9 light{};
    // Reading a light that was neither set nor enabled is an error, not a default light.
    EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);

    // Enabling a light that was never set gives the default white directional light.
    ASSERT_EQ(device->LightEnable(3, TRUE), D3D_OK);
    ASSERT_EQ(device->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
    BOOL enabled = FALSE;
    ASSERT_EQ(device->GetLightEnable(3, &enabled), D3D_OK);
    EXPECT_TRUE(enabled);

    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    point.Range = 10.0f;
    point.Attenuation0 = 1.0f;
    ASSERT_EQ(device->SetLight(0, &point), D3D_OK);
    device->GetLight(0, &light);
    EXPECT_EQ(light.Range, 10.0f);
    // Copied from the light just accepted, so the type is the only difference and the missing
    // direction the only reason to refuse it.
    D3DLIGHT9 badSpot = point;
    badSpot.Type = D3DLIGHT_SPOT; // no direction
    EXPECT_EQ(device->SetLight(1, &badSpot), D3DERR_INVALIDCALL);

    D3DMATERIAL9 material{};
    material.Power = 12.0f;
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    D3DMATERIAL9 read{};
    device->GetMaterial(&read);
    EXPECT_EQ(read.Power, 12.0f);

    const float plane[4] = {0.0f, 1.0f, 0.0f, -2.0f};
    // Planes count from 0, so 5 is the last of the six.
    ASSERT_EQ(device->SetClipPlane(5, plane), D3D_OK);
    float back[4] = {};
    device->GetClipPlane(5, back);
    // The last of the four floats shows that the whole plane was copied.
    EXPECT_EQ(back[3], -2.0f);
    EXPECT_EQ(device->SetClipPlane(6, plane), D3DERR_INVALIDCALL); // caps: 6 planes
}

TEST_F(DeviceTest, ViewportCoversTheTargetAndStaysInside)
{
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    // The fixture's target is 640 x 480, and the viewport covers it without having been set.
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);

    // The right edge would be 100 + 600 = 700, beyond the target's 640. The next one ends at 300
    // and 150 and fits.
    D3DVIEWPORT9 tooWide{100, 0, 600, 480, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    D3DVIEWPORT9 inside{100, 50, 200, 100, 0.0f, 0.5f};
    // This one has to be accepted, as it moves X to 100; otherwise the reset to 0 further down
    // would prove nothing.
    EXPECT_EQ(device->SetViewport(&inside), D3D_OK);

    // A new first render target brings the viewport back to its full size.
    Com<IDirect3DSurface9> target;
    ASSERT_EQ(
        device->CreateRenderTarget(128, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
        D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, target.get()), D3D_OK);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Width, 128u);
    EXPECT_EQ(viewport.Height, 64u);
    // The first render target can be replaced but not removed.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ShaderConstantsRoundTripWithinTheirRegisters)
{
    // A float register holds four values, so these eight fill two registers.
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Start plus count must not exceed 256 vertex registers: 254 + 2 just fits, 255 + 2 does not,
    // and the whole call is refused although its first register exists.
    EXPECT_EQ(device->SetVertexShaderConstantF(254, values, 2), D3D_OK);
    EXPECT_EQ(device->SetVertexShaderConstantF(255, values, 2), D3DERR_INVALIDCALL);
    float back[8] = {};
    device->GetVertexShaderConstantF(254, back, 2);
    // The last float of the second register shows that both were stored.
    EXPECT_EQ(back[7], 8.0f);
    // Pixel shaders have 224 float registers, so 222 + 2 fits and 223 + 2 does not.
    EXPECT_EQ(device->SetPixelShaderConstantF(222, values, 2), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstantF(223, values, 2), D3DERR_INVALIDCALL);
    const int ints[4] = {1, 2, 3, 4};
    // There are 16 integer registers of four values each, so 15 is the last and 16 is refused.
    EXPECT_EQ(device->SetVertexShaderConstantI(15, ints, 1), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstantI(16, ints, 1), D3DERR_INVALIDCALL);
    const BOOL bools[2] = {TRUE, FALSE};
    // A boolean register holds a single value, so two values take two registers: 14 + 2 reaches
    // the limit of 16, and 15 + 2 passes it.
    EXPECT_EQ(device->SetPixelShaderConstantB(14, bools, 2), D3D_OK);
    EXPECT_EQ(device->SetVertexShaderConstantB(15, bools, 2), D3DERR_INVALIDCALL);
}

} // namespace
