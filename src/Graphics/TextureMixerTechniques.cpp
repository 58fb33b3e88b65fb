// TextureMixer: the five techniques' stages, their validation and their draws.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TextureMixer.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/ErrorNames.h"

namespace {

// Not a valid argument value in Direct3D, so it can't be mistaken for a real one.
constexpr DWORD kUnset = 0xFFFFFFFF;

// One stage of a technique: its texture and coordinate set, ARG1 OP ARG2 of colour and
// alpha (kUnset leaves an argument as the device has it).
struct TStage {
    DWORD stage;
    IDirect3DBaseTexture9* texture;
    // Index of the vertex's coordinate set: 0 for texture 1's tiling and scrolling, 1 for texture
    // 2's. It is separate from the stage, since a second pass draws texture 2 on stage 0 with set
    // 1.
    DWORD coordinates;
    DWORD colorArg1, colorOp, colorArg2;
    DWORD alphaArg1, alphaOp, alphaArg2;
};

// Writes one stage through the device manager. Both operations are always written, while an
// argument marked kUnset is passed over, so an operation that reads such an argument takes
// whatever the device holds.
void SetStage(CDeviceManager& states, const TStage& s)
{
    states.SetTexture(s.stage, s.texture);
    states.SetTextureStageState(s.stage, D3DTSS_TEXCOORDINDEX, s.coordinates);
    // Coordinates must reach the sampler as the vertices give them; a texture transform left on by
    // another draw would distort the quad's scrolling.
    if (s.texture != nullptr)
        states.SetTextureStageState(s.stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    if (s.colorArg1 != kUnset)
        states.SetTextureStageState(s.stage, D3DTSS_COLORARG1, s.colorArg1);
    if (s.colorArg2 != kUnset)
        states.SetTextureStageState(s.stage, D3DTSS_COLORARG2, s.colorArg2);
    states.SetTextureStageState(s.stage, D3DTSS_COLOROP, s.colorOp);
    if (s.alphaArg1 != kUnset)
        states.SetTextureStageState(s.stage, D3DTSS_ALPHAARG1, s.alphaArg1);
    if (s.alphaArg2 != kUnset)
        states.SetTextureStageState(s.stage, D3DTSS_ALPHAARG2, s.alphaArg2);
    states.SetTextureStageState(s.stage, D3DTSS_ALPHAOP, s.alphaOp);
}

// A disabled colour operation ends the chain, so the stages after this one are off too and need no
// call of their own.
void DisableStage(CDeviceManager& states, DWORD stage)
{
    states.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    states.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Texture 1 as it is, colour and alpha.
TStage PlainFirstStage(IDirect3DBaseTexture9* texture1)
{
    return {0,     texture1, 0, D3DTA_TEXTURE, D3DTOP_SELECTARG1, kUnset, D3DTA_TEXTURE, D3DTOP_SELECTARG1,
            kUnset};
}

// Texture 2 on stage 0 over what the target holds, weighted by the factor's alpha.
TStage SecondPassStage(IDirect3DBaseTexture9* texture2)
{
    // Colour comes from the texture but alpha from the texture factor, so the blender weighs the
    // whole quad evenly, whatever alpha texture 2 has.
    return {0,     texture2, 1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, kUnset, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
            kUnset};
}

// The one-pass techniques 3 and 4: texture 1, then texture 2 combined by the operation.
void SetOnePassStages(CDeviceManager& states, IDirect3DBaseTexture9* texture1,
                      IDirect3DBaseTexture9* texture2, DWORD operation, DWORD colorArg2)
{
    // Stage 0 leaves texture 1's colour and alpha as the current value. Technique 3 then weighs
    // texture 2 by that alpha: at 0.25 the result takes a quarter of texture 2. Technique 4
    // doubles the product, so 0.5 in texture 2 leaves texture 1 unchanged and 1.0 doubles it, up
    // to white.
    SetStage(states, PlainFirstStage(texture1));
    if (texture2 != nullptr) {
        // Alpha is handed on from the current value, so the result keeps texture 1's alpha.
        SetStage(states, {1, texture2, 1, D3DTA_TEXTURE, operation, colorArg2, D3DTA_CURRENT,
                          D3DTOP_SELECTARG1, kUnset});
        DisableStage(states, 2);
    } else {
        DisableStage(states, 1);
    }
}

void LogValidationFailure(int technique, HRESULT hr)
{
    LogPrintf("TextureMixer: ValidateDevice on tech %d failed(Error: %s)\n", technique, DXGetErrorString(hr));
}

// Tiling and scrolling take the coordinates outside 0 to 1, so both samplers must repeat. Clamping
// would smear the edge texels and make the pull-back in Scroll visible.
void SetWrapSamplers(CDeviceManager& states, bool wrapW)
{
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        states.SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        states.SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    if (wrapW)
        states.SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
}

} // namespace

// Turns the mix mode into a technique: 2 gives 5, 1 gives 4, and other modes give 3 when blending
// by texture alpha, otherwise 1 or 2. Only the last case has a fallback.
bool TextureMixer::SelectTechnique()
{
    bool chosen = false;
    if (m_MixMode == 2)
        chosen = Validate(5);
    else if (m_MixMode == 1)
        chosen = Validate(4);
    else if (m_bBlendByTextureAlpha)
        chosen = Validate(3);
    else
        chosen = Validate(1) || Validate(2);
    // Cleared on success alone, so a refused choice is tried again by the next Render.
    if (chosen)
        m_bSelectionPending = false;
    return chosen;
}

// Without texture 2 every technique draws texture 1 alone, which any device can.
bool TextureMixer::Validate(int technique)
{
    if (m_pTexture2 == nullptr) {
        m_Technique = technique;
        return true;
    }
    ComReference<IDirect3DDevice9> device;
    // The device is taken from texture 2, so the choice needs no device handed in.
    if (FAILED(m_pTexture2->GetDevice(device.Receive())))
        return false;
    CDeviceManager& states = *CDeviceManager::GetInstance();
    // The trial stages are set between a push and a pop, to keep them out of the caller's states.
    states.PushStates();
    const HRESULT hr = ValidateStages(device.Get(), technique);
    states.PopStates();
    if (FAILED(hr))
        return false;
    // Written only after the device agrees; a refusal leaves the previous technique number in
    // place.
    m_Technique = technique;
    return true;
}

// Sets the technique's stages with the textures bound and asks the device; the failure
// is logged here.
HRESULT TextureMixer::ValidateStages(IDirect3DDevice9* device, int technique)
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    // The factor's alpha is its top byte: an m_Alpha of 128 gives 0x80000000, about one half. Its
    // colour bytes stay 0.
    const DWORD factor = static_cast<DWORD>(m_Alpha) << 24;
    // ValidateDevice needs somewhere to store its pass count, but the decision rests on hr alone.
    DWORD passes = 0;
    HRESULT hr = S_OK;
    switch (technique) {
    case 1:
        states.SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        SetStage(states, {0, m_pTexture1, 0, D3DTA_TEXTURE, D3DTOP_SELECTARG1, kUnset, D3DTA_TFACTOR,
                          D3DTOP_SELECTARG1, kUnset});
        SetStage(states, {1, m_pTexture2, 1, D3DTA_TEXTURE, D3DTOP_BLENDFACTORALPHA, D3DTA_CURRENT, kUnset,
                          D3DTOP_DISABLE, kUnset});
        DisableStage(states, 2);
        break;
    case 2:
        states.SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        SetStage(states, {0, m_pTexture1, 0, D3DTA_TEXTURE, D3DTOP_SELECTARG1, kUnset, D3DTA_TEXTURE,
                          D3DTOP_MODULATE, D3DTA_TFACTOR});
        DisableStage(states, 1);
        if (FAILED(hr = device->ValidateDevice(&passes))) {
            LogPrintf("TextureMixer: this device doesn't support mix two textures in two stages\n");
            return hr;
        }
        states.SetTexture(1, m_pTexture2);
        break;
    case 3:
        // Techniques 3 and 4 go through the same helper as in DrawTechnique, so the device judges
        // the very stages that are drawn. A change to the helper reaches both.
        SetOnePassStages(states, m_pTexture1, m_pTexture2, D3DTOP_BLENDCURRENTALPHA, kUnset);
        break;
    case 4:
        SetOnePassStages(states, m_pTexture1, m_pTexture2, D3DTOP_MODULATE2X, D3DTA_CURRENT);
        break;
    case 5:
        // Technique 5 draws in two passes, so each is asked about separately: texture 1 alone
        // here, then the blended second pass by the check after the switch.
        SetStage(states, PlainFirstStage(m_pTexture1));
        DisableStage(states, 1);
        if (FAILED(hr = device->ValidateDevice(&passes))) {
            LogValidationFailure(technique, hr);
            return hr;
        }
        states.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        states.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
        states.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
        states.SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        SetStage(states, SecondPassStage(m_pTexture2));
        break;
    default:
        return E_FAIL;
    }
    if (FAILED(hr = device->ValidateDevice(&passes)))
        LogValidationFailure(technique, hr);
    return hr;
}

// Draws the quad with the technique settled earlier. It expects Render to have switched the
// target, set the common states and cleared the shaders, since fixed-function stages have no
// effect while a pixel shader is bound.
HRESULT TextureMixer::DrawTechnique(IDirect3DDevice9* device)
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    const DWORD factor = static_cast<DWORD>(m_Alpha) << 24;
    SetWrapSamplers(states, m_Technique == 2 || m_Technique == 5);
    switch (m_Technique) {
    case 1:
        states.SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        SetStage(states, {0, m_pTexture1, 0, D3DTA_TEXTURE, D3DTOP_SELECTARG1, kUnset, D3DTA_TFACTOR,
                          D3DTOP_SELECTARG1, kUnset});
        if (m_pTexture2 != nullptr) {
            SetStage(states, {1, m_pTexture2, 1, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_CURRENT,
                              D3DTOP_SELECTARG1, kUnset});
            DisableStage(states, 2);
        } else {
            DisableStage(states, 1);
        }
        states.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        DrawQuad(device);
        break;
    case 2:
    case 5:
        // Both two-pass techniques lay texture 1 down unblended first, because the second pass
        // mixes with what the target then holds.
        SetStage(states, PlainFirstStage(m_pTexture1));
        DisableStage(states, 1);
        DrawQuad(device);
        // Without texture 2 the first pass is already the whole picture.
        if (m_pTexture2 != nullptr) {
            states.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            // The two differ in which texture the alpha favours. With m_Alpha at 64, about 0.25,
            // technique 2 gives 0.25 of texture 2 and 0.75 of texture 1, and technique 5 the
            // reverse.
            if (m_Technique == 5) {
                states.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
                states.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
            }
            states.SetRenderState(D3DRS_TEXTUREFACTOR, factor);
            SetStage(states, SecondPassStage(m_pTexture2));
            DrawQuad(device);
        }
        break;
    case 3:
        SetOnePassStages(states, m_pTexture1, m_pTexture2, D3DTOP_BLENDCURRENTALPHA, kUnset);
        DrawQuad(device);
        break;
    case 4:
        SetOnePassStages(states, m_pTexture1, m_pTexture2, D3DTOP_MODULATE2X, D3DTA_CURRENT);
        DrawQuad(device);
        break;
    default:
        return E_FAIL;
    }
    // Neither stage keeps a mixed texture bound after the draw, so a later pass can't sample one
    // by accident.
    states.SetTexture(0, nullptr);
    states.SetTexture(1, nullptr);
    return S_OK;
}
