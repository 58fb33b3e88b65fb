/*
 * Builds the values a new device reports and writes them into the state arrays. The tables start
 * zero-filled and get only their non-zero entries, and the same builders feed both
 * SetInitialValues and the three lookup functions, so a reset device and a cache primed from the
 * lookups agree. SamplerSlot is separate: it folds the sparse sampler numbers into consecutive
 * rows of the sampler array.
 */
#include "Platform/D3D9/D3D9DeviceState.h"

namespace Platform {

namespace {

struct StateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Every render state whose initial value is not 0.
constexpr StateValue kNonZeroRenderStates[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, FloatBits(1.0f)},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_POINTSIZE, FloatBits(1.0f)},
    {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
    {D3DRS_POINTSCALE_A, FloatBits(1.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE},
    {D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
    {D3DRS_COLORWRITEENABLE, 0x0F},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_MINTESSELLATIONLEVEL, FloatBits(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, FloatBits(1.0f)},
    {D3DRS_ADAPTIVETESS_Z, FloatBits(1.0f)},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0x0F},
    {D3DRS_COLORWRITEENABLE2, 0x0F},
    {D3DRS_COLORWRITEENABLE3, 0x0F},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Starts from all zeros, so a state missing from the table reads 0. D3DRS_ZENABLE is kept out of
// the table because its value depends on the device, and is set last.
std::array<DWORD, D3D9DeviceState::kRenderStates> MakeInitialRenderStates(bool autoDepthStencil)
{
    std::array<DWORD, D3D9DeviceState::kRenderStates> states{};
    for (const StateValue& entry : kNonZeroRenderStates)
        states[entry.state] = entry.value;
    states[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    return states;
}

const std::array<DWORD, D3D9DeviceState::kRenderStates>& InitialRenderStates(bool autoDepthStencil)
{
    // Both variants are built on the first call and then kept, so the returned reference stays
    // valid and later calls only pick one.
    static const auto withDepth = MakeInitialRenderStates(true);
    static const auto withoutDepth = MakeInitialRenderStates(false);
    return autoDepthStencil ? withDepth : withoutDepth;
}

std::array<DWORD, D3D9DeviceState::kStageStates> InitialStageStates(UINT stage)
{
    std::array<DWORD, D3D9DeviceState::kStageStates> states{};
    // Only stage 0 starts active. Stages 1 to 7 get D3DTOP_DISABLE, which ends the texture cascade
    // after the first stage.
    states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number, so stage 3 reads set 3. This
    // and the two operations are why the table is built per stage.
    states[D3DTSS_TEXCOORDINDEX] = stage;
    states[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    return states;
}

std::array<DWORD, D3D9DeviceState::kSamplerStates> InitialSamplerStates()
{
    // Types not assigned below, such as the border colour and the mip level bias, start at 0.
    std::array<DWORD, D3D9DeviceState::kSamplerStates> states{};
    states[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    states[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    states[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    states[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    states[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    states[D3DSAMP_MAXANISOTROPY] = 1;
    return states;
}

D3DMATRIX Identity()
{
    D3DMATRIX matrix{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    return matrix;
}

} // namespace

int SamplerSlot(DWORD sampler)
{
    if (sampler < 16)
        return static_cast<int>(sampler);
    // D3DDMAPSAMPLER is 256 and the vertex samplers follow as 257 to 260, so they land in slots 16
    // and 17 to 20. Slot 20 is the last row of the 21 in samplerStates.
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(16 + sampler - D3DDMAPSAMPLER);
    return -1;
}

DWORD InitialRenderState(DWORD state, bool autoDepthStencil)
{
    return state < D3D9DeviceState::kRenderStates ? InitialRenderStates(autoDepthStencil)[state] : 0;
}

DWORD InitialStageState(UINT stage, DWORD type)
{
    // Rebuilds the stage's table on each call and picks one entry, unlike the render and sampler
    // lookups, which keep theirs.
    return type < D3D9DeviceState::kStageStates ? InitialStageStates(stage)[type] : 0;
}

DWORD InitialSamplerState(DWORD type)
{
    static const auto states = InitialSamplerStates();
    return type < D3D9DeviceState::kSamplerStates ? states[type] : 0;
}

void D3D9DeviceState::SetInitialValues(bool autoDepthStencil, UINT targetWidth, UINT targetHeight)
{
    renderStates = InitialRenderStates(autoDepthStencil);
    for (UINT stage = 0; stage < kTextureStages; ++stage)
        stageStates[stage] = InitialStageStates(stage);
    samplerStates.fill(InitialSamplerStates());
    transforms.fill(Identity());
    // Dropping the entries also forgets which lights were defined, so GetLight fails for an index
    // until it is set or enabled again.
    lights.clear();
    material = {};
    for (auto& plane : clipPlanes)
        plane.fill(0.0f);
    clipStatus = {};
    // The full target with depth range 0 to 1. The scissor rectangle holds edges, not sizes, but
    // with a zero origin the numbers match.
    viewport = {0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
    scissorRect = {0, 0, static_cast<LONG>(targetWidth), static_cast<LONG>(targetHeight)};
    fvf = 0;
    // A frequency of 1 means plain, non-instanced drawing, so zero would be the wrong start here.
    streamFrequencies.fill(1);
    // Overwrites the elements that exist and does not resize, so the vector must already have its
    // size.
    std::fill(vertexShaderFloats.begin(), vertexShaderFloats.end(), 0.0f);
    vertexShaderInts.fill(0);
    vertexShaderBools.fill(FALSE);
    pixelShaderFloats.fill(0.0f);
    pixelShaderInts.fill(0);
    pixelShaderBools.fill(FALSE);
    nPatchMode = 0.0f;
}

} // namespace Platform
