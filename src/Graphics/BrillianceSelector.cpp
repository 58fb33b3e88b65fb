// CBrillianceSelector: the bright parts of a texture in one fixed-function pass.
#include "Engine/Graphics/BrillianceSelector.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/TexelUtils.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "Platform/Win32/ErrorNames.h"

#include "Engine/Utils/ComReference.h"
#include <algorithm>
#include <array>

namespace {

// Direct3D 9 fixed-function blending has eight stages, numbered 0 to 7. The last is named because
// it needs the source texture a second time.
constexpr DWORD kStageCount = 8;
constexpr DWORD kLastStage = 7;
// The mask's threshold colour is stored less this, so that 0.5 means "nothing".
constexpr float kSubtractBias = 0.5f;

// The array runs red, green, blue, alpha, while PackColorChannels wants alpha first.
D3DCOLOR ColorFromFloats(const float rgba[4])
{
    return PackColorChannels(rgba[3], rgba[0], rgba[1], rgba[2]);
}

// Takes the result from both the surface lookup and the switch itself, so either failure reads the
// same in the log.
void LogTargetFailure(HRESULT hr)
{
    LogPrintf("Failed to set render target in %s: %s\n", "CBrillianceSelector::Render", DXGetErrorString(hr));
}

// Source + add colour - threshold, brought to a 0/1 mask by a dot product with white and
// four doublings (x16), then multiplied with the source again.
constexpr FixedFunctionState kSelectionStages[] = {
    SamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP),
    SamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP),
    SamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP),
    SamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP),
    StageState(0, D3DTSS_TEXCOORDINDEX, 0),
    StageState(1, D3DTSS_TEXCOORDINDEX, 0),
    StageState(2, D3DTSS_TEXCOORDINDEX, 0),
    StageState(kLastStage, D3DTSS_TEXCOORDINDEX, 0),
    RenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF),
    RenderState(D3DRS_FOGENABLE, FALSE),
    RenderState(D3DRS_ZWRITEENABLE, FALSE),
    RenderState(D3DRS_ALPHABLENDENABLE, FALSE),
    StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
    StageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
    StageState(0, D3DTSS_COLOROP, D3DTOP_ADD),
    StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
    StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
    StageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT),
    StageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE),
    StageState(1, D3DTSS_COLOROP, D3DTOP_SUBTRACT),
    StageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR),
    StageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
    StageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT),
    StageState(2, D3DTSS_COLORARG2, D3DTA_TFACTOR),
    StageState(2, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3),
    StageState(3, D3DTSS_COLORARG1, D3DTA_CURRENT),
    StageState(3, D3DTSS_COLORARG2, D3DTA_TFACTOR),
    StageState(3, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
    StageState(4, D3DTSS_COLORARG1, D3DTA_CURRENT),
    StageState(4, D3DTSS_COLORARG2, D3DTA_TFACTOR),
    StageState(4, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
    StageState(5, D3DTSS_COLORARG1, D3DTA_CURRENT),
    StageState(5, D3DTSS_COLORARG2, D3DTA_TFACTOR),
    StageState(5, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
    StageState(6, D3DTSS_COLORARG1, D3DTA_CURRENT),
    StageState(6, D3DTSS_COLORARG2, D3DTA_TFACTOR),
    StageState(6, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
    StageState(kLastStage, D3DTSS_COLORARG1, D3DTA_TEXTURE),
    StageState(kLastStage, D3DTSS_COLORARG2, D3DTA_CURRENT),
    StageState(kLastStage, D3DTSS_COLOROP, D3DTOP_MODULATE),
};

} // namespace

// Stores the two texture pointers and makes the threshold texture. The threshold texel gets its
// value only in SetColors, so that has to be called before the first Render.
CBrillianceSelector::CBrillianceSelector(IDirect3DDevice9* device, IDirect3DTexture9* source,
                                         IDirect3DTexture9* target)
    : m_pDevice(device), m_pSource(source), m_pTarget(target)
{
    // The threshold texture takes the format of the target bound at this moment; X8R8G8B8 stands
    // in when no target can be read.
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    ComReference<IDirect3DSurface9> frame;
    if (SUCCEEDED(device->GetRenderTarget(0, frame.Receive()))) {
        D3DSURFACE_DESC desc{};
        frame->GetDesc(&desc);
        format = desc.Format;
    }
    // One texel is enough, since every texture coordinate then reads the same threshold. Being in
    // the managed pool, it survives a device reset without being written again.
    m_pSubtractTexture =
        ComReference<CManagedTexture>(new CManagedTexture(1, 1, 1, format, 0, D3DPOOL_MANAGED));
}

CBrillianceSelector::~CBrillianceSelector() = default;

IDirect3DTexture9* CBrillianceSelector::GetSubtractTexture() const
{
    return m_pSubtractTexture->GetTexture();
}

// The two colours travel differently: the add colour is kept and becomes the quad's diffuse colour
// at the next draw, while the threshold is written into the texel at once. The threshold's alpha
// is not used.
void CBrillianceSelector::SetColors(const float add[4], const float subtract[4])
{
    std::copy(add, add + 4, m_AddColor);
    // The bias comes off and negatives stop at zero: a channel of 0.75 is stored as 0.25, and 0.5
    // or anything lower as 0.
    const TColorColumns texel = {
        {D3DXVECTOR3(std::max(subtract[0] - kSubtractBias, 0.0f), std::max(subtract[1] - kSubtractBias, 0.0f),
                     std::max(subtract[2] - kSubtractBias, 0.0f))}};
    if (IDirect3DTexture9* texture = m_pSubtractTexture->GetTexture())
        WriteTextureFromColors(texture, texel);
}

void CBrillianceSelector::SetStages(IDirect3DTexture9* source, IDirect3DTexture9* subtract)
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    // Everything is switched off before the table is applied, so that no operation left by earlier
    // drawing joins in. Done afterwards, it would wipe out the table's own operations.
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        states.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        states.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    // The dot product expands each channel from 0..1 to -1..1, so against white it yields 2(r+g+b)
    // - 3. With nothing added or subtracted, grey 0.5 gives 0 and stays black; grey 0.51 gives
    // 0.06, which the doublings raise to 0.96; grey 0.6 gives 0.6, which saturates at 1 and passes
    // the source unchanged.
    ApplyFixedFunctionStates(states, kSelectionStages);
    states.SetTexture(0, source);
    states.SetTexture(1, subtract);
    // Bound a second time because the final stage multiplies the mask with the original pixel,
    // which the earlier stages have overwritten in the running result.
    states.SetTexture(kLastStage, source);
    // A bound vertex or pixel shader would take the place of the fixed-function stages set above.
    states.SetVertexShader(nullptr);
    states.SetPixelShader(nullptr);
}

// Asks the device once whether it can run the whole stage setup, and remembers the answer:
// negative means not asked yet, 1 yes, 0 no.
bool CBrillianceSelector::CanValidate()
{
    if (m_Validation < 0) {
        CDeviceManager& states = *CDeviceManager::GetInstance();
        // The trial setup is bracketed by a push and a pop so that asking does not disturb the
        // caller's states.
        states.PushStates();
        SetStages(nullptr, nullptr);
        DWORD passes = 0;
        m_Validation = SUCCEEDED(m_pDevice->ValidateDevice(&passes)) ? 1 : 0;
        states.PopStates();
    }
    return m_Validation == 1;
}

// Serves both directions: into the selection texture without depth, and back to the saved pair. A
// failure in either one disables the selector for later calls.
HRESULT CBrillianceSelector::SwitchTarget(IDirect3DSurface9* target, IDirect3DSurface9* depth)
{
    HRESULT hr = m_pDevice->SetRenderTarget(0, target);
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(depth);
    if (FAILED(hr)) {
        LogTargetFailure(hr);
        m_bUsable = false;
    }
    return hr;
}

HRESULT CBrillianceSelector::Render()
{
    if (!m_bUsable || m_pTarget == nullptr)
        return E_FAIL;
    // Put back at the end; a failed switch leaves the selector unusable and lets the record go.
    m_Saved.SaveTarget(m_pDevice);
    m_Saved.SaveDepth(m_pDevice);

    ComReference<IDirect3DSurface9> target;
    HRESULT hr = m_pTarget->GetSurfaceLevel(0, target.Receive());
    if (FAILED(hr)) {
        m_Saved.Forget();
        LogTargetFailure(hr);
        m_bUsable = false;
        return hr;
    }
    // No depth surface is bound, so the frame's depth buffer need not match the selection texture
    // in size.
    if (FAILED(hr = SwitchTarget(target.Get(), nullptr))) {
        m_Saved.Forget();
        return hr;
    }

    // SetRenderTarget has just reset the viewport to the whole surface, so this clear and the quad
    // after it reach every pixel.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    D3DSURFACE_DESC desc{};
    m_pTarget->GetLevelDesc(0, &desc);
    DrawSelection(desc);
    // The record still supplies both surfaces here, so Forget has to wait until after this call.
    // The viewport is not part of the record: it ends up covering the whole restored target, and a
    // caller that wants another must set it, as CBlurRender's smears do.
    hr = SwitchTarget(m_Saved.GetTarget(), m_Saved.GetDepth());
    m_Saved.Forget();
    return FAILED(hr) ? hr : S_OK;
}

// One quad over the whole target in whole pixels, its diffuse colour the add colour.
void CBrillianceSelector::DrawSelection(const D3DSURFACE_DESC& desc)
{
    const float right = static_cast<float>(desc.Width);
    const float bottom = static_cast<float>(desc.Height);
    // Stage 0 adds the diffuse colour to the texture. All corners carry the same value, so
    // interpolation leaves it constant across the quad.
    const D3DCOLOR add = ColorFromFloats(m_AddColor);
    const DXUtil::TScreenVertex topLeft{0.0f, 0.0f, 0.0f, 1.0f, add, 0.0f, 0.0f};
    const DXUtil::TScreenVertex topRight{right, 0.0f, 0.0f, 1.0f, add, 1.0f, 0.0f};
    const DXUtil::TScreenVertex bottomRight{right, bottom, 0.0f, 1.0f, add, 1.0f, 1.0f};
    const DXUtil::TScreenVertex bottomLeft{0.0f, bottom, 0.0f, 1.0f, add, 0.0f, 1.0f};
    // Two triangles sharing the diagonal from top left to bottom right, which makes the six
    // vertices that a triangle list with a count of 2 consumes.
    const std::array<DXUtil::TScreenVertex, 6> vertices = {topLeft, topRight,    bottomRight,
                                                           topLeft, bottomRight, bottomLeft};

    CDeviceManager& states = *CDeviceManager::GetInstance();
    // Covers all states changed by SetStages and the vertex format, so the caller gets its own
    // back at PopStates.
    states.PushStates();
    SetStages(m_pSource, m_pSubtractTexture->GetTexture());
    states.SetFVF(DXUtil::kScreenVertexFVF);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), sizeof(DXUtil::TScreenVertex));
    // Unbound so that no stage still reads these textures when one of them is next used as a
    // render target.
    states.SetTexture(0, nullptr);
    states.SetTexture(1, nullptr);
    states.SetTexture(kLastStage, nullptr);
    states.PopStates();
}
