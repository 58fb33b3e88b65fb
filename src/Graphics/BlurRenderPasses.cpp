// CBlurRender::Render: downsample, selection, the two smears and the composite.
#include "BlurRenderLog.h"
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/BrillianceSelector.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/System/ColorChannels.h"

#include "Engine/Utils/ComReference.h"
#include <algorithm>

namespace {

constexpr DWORD kOpaque = 255;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// DrawRect puts alpha into the top byte of the texture factor: keep it a byte.
DWORD AlphaByte(int alpha)
{
    // Clamped while still signed: 300 becomes 255 and -20 becomes 0, whereas a direct cast would
    // turn -20 into a huge DWORD.
    return static_cast<DWORD>(std::clamp(alpha, 0, 255));
}

RECT Moved(const RECT& rect, int dx, int dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

// Render target 0 becomes the texture, without depth, at the glow's viewport, cleared.
HRESULT CBlurRender::SwitchTarget(CManagedTexture* texture)
{
    IDirect3DTexture9* object = texture->GetTexture();
    ComReference<IDirect3DSurface9> surface;
    HRESULT hr = object != nullptr ? object->GetSurfaceLevel(0, surface.Receive()) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetRenderTarget(0, surface.Get());
    // Direct3D 9 wants a depth surface at least as large as the target. These passes need no
    // depth, so unbinding it lets the glow size be chosen freely.
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(nullptr);
    // Comes after SetRenderTarget, which resets the viewport to the whole new target and would
    // undo an earlier setting.
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetViewport(&m_Viewport);
    if (FAILED(hr)) {
        BlurRenderLog::LogError();
        m_bUsable = false;
        return hr;
    }
    // Cleared to zero because the smears add onto what is already there; a previous frame's glow
    // would otherwise build up.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    return D3D_OK;
}

// Copy k is shifted by k offsets, and its alpha climbs from AlphaStart at the outermost copy to
// AlphaEnd at the centre. With start 10, end 90, 4 steps and offset 2, the step is 20: k=4 gives
// shift 8 and alpha 10, k=1 gives shift 2 and alpha 70, and k=0 gives shift 0 and alpha 90.
CBlurRender::TSmearCopy CBlurRender::GetSmearCopy(int k) const
{
    if (k <= 0)
        return {0, AlphaByte(m_AlphaEnd)};
    // Divided as floats to keep the fraction: from 0 to 10 in 4 steps is 2.5 a step, so k=1 gets 7
    // after truncation, where an integer step of 2 would give 6.
    const float step = static_cast<float>(m_AlphaEnd - m_AlphaStart) / static_cast<float>(m_NumSteps);
    return {k * m_OffsetImagePerStep,
            AlphaByte(static_cast<int>(static_cast<float>(m_NumSteps - k) * step) + m_AlphaStart)};
}

DWORD CBlurRender::GetBlendAlpha() const
{
    return AlphaByte(m_BlendAlpha);
}

// 2 x NumSteps shifted copies, outermost first with rising alphas, then the centre.
HRESULT CBlurRender::Smear(CManagedTexture* target, IDirect3DTexture9* source, bool vertical, D3DCOLOR color)
{
    if (const HRESULT hr = SwitchTarget(target); FAILED(hr))
        return hr;
    const RECT base = {0, 0, CBlurRender::GetGlowWidth() - 1, CBlurRender::GetGlowHeight() - 1};
    // The destination factor is ONE, so the copies sum up, each weighted by its own alpha. Four
    // steps make eight shifted draws and the centre one, nine in all.
    for (int k = m_NumSteps; k >= 1; --k) {
        const TSmearCopy copy = GetSmearCopy(k);
        const RECT forward = vertical ? Moved(base, 0, copy.shift) : Moved(base, copy.shift, 0);
        const RECT backward = vertical ? Moved(base, 0, -copy.shift) : Moved(base, -copy.shift, 0);
        DXUtil::DrawRect(m_pDevice, forward, source, copy.alpha, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true,
                         color);
        DXUtil::DrawRect(m_pDevice, backward, source, copy.alpha, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true,
                         color);
    }
    DXUtil::DrawRect(m_pDevice, base, source, GetSmearCopy(0).alpha, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true,
                     color);
    return D3D_OK;
}

HRESULT CBlurRender::Composite()
{
    // Restoring comes first: the last smear left the glow texture bound as the target, and the
    // quads below must land on the frame saved by BeginScene.
    if (const HRESULT hr = m_Saved.Restore(); FAILED(hr)) {
        BlurRenderLog::LogError();
        m_bUsable = false;
        return hr;
    }
    const RECT frame = {0, 0, static_cast<LONG>(m_TargetDesc.Width), static_cast<LONG>(m_TargetDesc.Height)};
    const DWORD blendAlpha = GetBlendAlpha();
    // The additive way keeps what the frame already holds and adds the scene and then the weighted
    // glow to it. The other way lays the scene down first and mixes the glow over it: with a blend
    // alpha of 64, about a quarter of the result is glow and three quarters scene.
    if (m_bAdditiveComposite) {
        DXUtil::DrawRect(m_pDevice, frame, GetSceneTexture(), kOpaque, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true,
                         kWhite);
        DXUtil::DrawRect(m_pDevice, frame, GetGlowTexture(), blendAlpha, D3DBLEND_SRCALPHA, D3DBLEND_ONE,
                         true, kWhite);
    } else {
        DXUtil::DrawRect(m_pDevice, frame, GetSceneTexture(), kOpaque, D3DBLEND_SRCALPHA,
                         D3DBLEND_INVSRCALPHA, false, kWhite);
        DXUtil::DrawRect(m_pDevice, frame, GetGlowTexture(), blendAlpha, D3DBLEND_SRCALPHA,
                         D3DBLEND_INVSRCALPHA, true, kWhite);
    }
    return D3D_OK;
}

// Expects BeginScene to have run and the scene to be drawn, since Composite restores the target
// recorded there. Each pass reads the texture written by the one before, so their order is fixed.
HRESULT CBlurRender::Render(float r, float g, float b, float a)
{
    if (!m_bUsable)
        return E_FAIL;
    // PackColorChannels takes alpha first, unlike this method's own parameters.
    const D3DCOLOR color = PackColorChannels(a, r, g, b);
    const RECT base = {0, 0, GetGlowWidth() - 1, GetGlowHeight() - 1};

    if (const HRESULT hr = SwitchTarget(m_pDownsampledTexture.Get()); FAILED(hr))
        return hr;
    DXUtil::DrawRect(m_pDevice, base, GetSceneTexture(), kOpaque, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                     false, kWhite);

    const bool select = m_bSelectionOn && m_pSelector != nullptr;
    if (select) {
        // Both textures are handed over again before each run, so the selector does not depend on
        // the pointers it got at construction.
        m_pSelector->SetSource(m_pDownsampledTexture->GetTexture());
        m_pSelector->SetTarget(m_pSelectionTexture->GetTexture());
        m_pSelector->Render();
    }
    // With selection off the whole downsampled image glows, not just its bright parts.
    IDirect3DTexture9* selected =
        select ? m_pSelectionTexture->GetTexture() : m_pDownsampledTexture->GetTexture();
    // The same colour goes to both smears, so the tint is applied twice on the way to the glow
    // texture.
    if (const HRESULT hr = Smear(m_pHorizontalTexture.Get(), selected, false, color); FAILED(hr))
        return hr;
    // Smearing the horizontal result vertically spreads each pixel over a square. With four steps
    // that takes 9 + 9 draws instead of the 81 a direct square would need. Two textures are
    // required because a target cannot be read while it is drawn to.
    if (const HRESULT hr = Smear(m_pGlowTexture.Get(), m_pHorizontalTexture->GetTexture(), true, color);
        FAILED(hr))
        return hr;
    if (const HRESULT hr = Composite(); FAILED(hr))
        return hr;
    return S_OK;
}
