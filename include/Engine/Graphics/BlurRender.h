// The brilliance glow: the frame's scene is drawn into a texture, reduced to a small
// glow texture, its bright parts picked out and smeared by shifted additive copies
// horizontally and then vertically, and the result blended over the scene as it is
// copied back to the frame's render target. Main thread only.
#pragma once

#include "Engine/Graphics/SavedRenderTarget.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"

class CManagedTexture;
class CBrillianceSelector;

class CBlurRender {
public:
    explicit CBlurRender(IDirect3DDevice9* device);
    ~CBlurRender();
    CBlurRender(const CBlurRender&) = delete;
    CBlurRender& operator=(const CBlurRender&) = delete;

    // The process-wide glow size (default 512 x 512), read by the next construction.
    static void SetGlowSize(int width, int height);
    static int GetGlowWidth();
    static int GetGlowHeight();

    // Redirects drawing into the scene texture; E_FAIL once the glow is unusable, when
    // the target stays as it is.
    HRESULT BeginScene();
    // The glow passes and the composite into the saved target; (r, g, b, a) is the
    // vertex colour of the smeared copies.
    HRESULT Render(float r, float g, float b, float a);
    // NumSteps of 0 or less becomes 1.
    void SetParameters(int alphaStart, int alphaEnd, int numSteps, int offsetImagePerStep, int blendAlpha);
    // Colours as r, g, b, a.
    void SetBrillianceColors(const float add[4], const float subtract[4]);
    IDirect3DTexture9* GetSceneTexture();
    IDirect3DTexture9* GetGlowTexture();

    // Copy pair k (NumSteps .. 1, outermost first) of a smear: its shift in glow pixels
    // and its alpha; k 0 is the centre copy. Alphas are clamped to a byte.
    struct TSmearCopy {
        int shift;
        DWORD alpha;
    };
    TSmearCopy GetSmearCopy(int k) const;
    int GetNumSteps() const { return m_NumSteps; }
    DWORD GetBlendAlpha() const;

    bool IsUsable() const { return m_bUsable; }
    D3DFORMAT GetGlowFormat() const { return m_GlowFormat; }
    CBrillianceSelector* GetSelector() const { return m_pSelector; }

    bool m_bAdditiveComposite = true;
    bool m_bSelectionOn = true;

private:
    D3DFORMAT ChooseGlowFormat() const;
    bool CreateTextures();
    HRESULT SwitchTarget(CManagedTexture* texture);
    HRESULT Smear(CManagedTexture* target, IDirect3DTexture9* source, bool vertical, D3DCOLOR color);
    HRESULT Composite();

    D3DSURFACE_DESC m_TargetDesc{};
    ComReference<CManagedTexture> m_pSceneTexture;
    ComReference<CManagedTexture> m_pDownsampledTexture;
    ComReference<CManagedTexture> m_pSelectionTexture;
    CBrillianceSelector* m_pSelector = nullptr;
    ComReference<CManagedTexture> m_pHorizontalTexture;
    ComReference<CManagedTexture> m_pGlowTexture;
    CSavedRenderTarget m_Saved;
    IDirect3DDevice9* m_pDevice;
    D3DVIEWPORT9 m_Viewport{};
    int m_AlphaStart = 5;
    int m_AlphaEnd = 50;
    int m_NumSteps = 5;
    int m_BlendAlpha = 100;
    int m_OffsetImagePerStep = 2;
    bool m_bUsable = true;
    D3DFORMAT m_GlowFormat = D3DFMT_UNKNOWN;
};
