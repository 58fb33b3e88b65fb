// CBlurRender: construction, the glow size and format, the scene texture.
#include "Engine/Graphics/BlurRender.h"

#include "BlurRenderLog.h"
#include "Engine/Graphics/BrillianceSelector.h"
#include "Engine/Graphics/ManagedTexture.h"

#include <algorithm>
#include <array>

namespace {

// Process-wide, so every CBlurRender shares it. The textures and the viewport take their size from
// it once, at construction, while the smear rectangles read it again on each draw.
int g_GlowWidth = 512;
int g_GlowHeight = 512;

// The glow's own format, best first.
constexpr std::array<D3DFORMAT, 4> kGlowFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5,
                                                   D3DFMT_R5G6B5};

// With these two defaults the selector neither adds nor subtracts anything: the add colour is
// zero, and a threshold of 0.5 is stored as 0 once the selector has taken its bias of 0.5 off.
constexpr float kAddColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kSubtractColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// One mip level, in the default pool because Direct3D 9 accepts render-target usage in no other.
// The wrapper always comes back non-null, so callers test its GetTexture to learn whether creation
// worked.
ComReference<CManagedTexture> NewTarget(int width, int height, D3DFORMAT format)
{
    return ComReference<CManagedTexture>(new CManagedTexture(static_cast<UINT>(width),
                                                             static_cast<UINT>(height), 1, format,
                                                             D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT));
}

} // namespace

// Only stores the numbers. Call it before constructing a CBlurRender: an existing one keeps its
// textures and viewport at the old size, yet draws with rectangles of the new one.
void CBlurRender::SetGlowSize(int width, int height)
{
    g_GlowWidth = width;
    g_GlowHeight = height;
}

int CBlurRender::GetGlowWidth()
{
    return g_GlowWidth;
}

int CBlurRender::GetGlowHeight()
{
    return g_GlowHeight;
}

// The steps depend on each other. The frame's description supplies sizes and formats to the
// textures, and the selector is built last because it is handed two of them.
CBlurRender::CBlurRender(IDirect3DDevice9* device) : m_pDevice(device)
{
    // Only the frame's description is kept from here; BeginScene saves for itself.
    if (FAILED(m_Saved.SaveViewport(device))) {
        // The drawing methods and the setters test this flag first, so an object that failed to
        // build refuses work instead of touching null textures. No method here sets it back to
        // true.
        m_bUsable = false;
        return;
    }
    if (SUCCEEDED(m_Saved.SaveTarget(device)))
        m_Saved.GetTarget()->GetDesc(&m_TargetDesc);
    m_Saved.SaveDepth(device);
    m_Saved.Forget();

    // Must follow the reading of m_TargetDesc, its fallback, and precede CreateTextures, which
    // builds the smear targets in this format.
    m_GlowFormat = ChooseGlowFormat();
    if (!CreateTextures()) {
        m_bUsable = false;
        return;
    }
    m_Viewport = {0, 0, static_cast<DWORD>(g_GlowWidth), static_cast<DWORD>(g_GlowHeight), 0.0f, 1.0f};
    m_pSelector = new CBrillianceSelector(device, m_pDownsampledTexture->GetTexture(),
                                          m_pSelectionTexture->GetTexture());
    m_pSelector->SetColors(kAddColor, kSubtractColor);
}

CBlurRender::~CBlurRender()
{
    // The selector goes before the textures because it was given plain pointers to two of them.
    delete m_pSelector;
    // Released in reverse order of creation, as the device saw them made.
    m_pGlowTexture.Reset();
    m_pHorizontalTexture.Reset();
    m_pSelectionTexture.Reset();
    m_pDownsampledTexture.Reset();
    m_pSceneTexture.Reset();
}

// The first candidate the adapter renders to from its display format; else the
// frame's own format.
D3DFORMAT CBlurRender::ChooseGlowFormat() const
{
    ComReference<IDirect3D9> direct3D;
    if (FAILED(m_pDevice->GetDirect3D(direct3D.Receive())))
        return m_TargetDesc.Format;
    // CheckDeviceFormat judges a candidate against the current display format. Zeroed first, so a
    // failed query leaves D3DFMT_UNKNOWN here and not stray memory.
    D3DDISPLAYMODE mode{};
    direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DFORMAT chosen = m_TargetDesc.Format;
    for (D3DFORMAT candidate : kGlowFormats) {
        // The order of the list is the preference: if X8R8G8B8 is refused and A8R8G8B8 accepted,
        // the two 16-bit formats are not asked about.
        if (SUCCEEDED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format,
                                                  D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, candidate))) {
            chosen = candidate;
            break;
        }
    }
    return chosen;
}

// Each texture is made at once, in a fixed order; the first failure stops.
bool CBlurRender::CreateTextures()
{
    const int width = static_cast<int>(m_TargetDesc.Width);
    const int height = static_cast<int>(m_TargetDesc.Height);
    struct TPlan {
        ComReference<CManagedTexture>* texture;
        int width, height;
        D3DFORMAT format;
    };
    // Only the scene texture has the frame's size. The downsampled and selection textures keep the
    // frame's format at glow size; the two smear targets use the chosen glow format.
    const std::array<TPlan, 5> plan = {{
        {&m_pSceneTexture, width, height, m_TargetDesc.Format},
        {&m_pHorizontalTexture, g_GlowWidth, g_GlowHeight, m_GlowFormat},
        {&m_pGlowTexture, g_GlowWidth, g_GlowHeight, m_GlowFormat},
        {&m_pDownsampledTexture, g_GlowWidth, g_GlowHeight, m_TargetDesc.Format},
        {&m_pSelectionTexture, g_GlowWidth, g_GlowHeight, m_TargetDesc.Format},
    }};
    for (const TPlan& step : plan) {
        *step.texture = NewTarget(step.width, step.height, step.format);
        if ((*step.texture)->GetTexture() == nullptr) {
            BlurRenderLog::LogError();
            return false;
        }
    }
    return true;
}

void CBlurRender::SetParameters(int alphaStart, int alphaEnd, int numSteps, int offsetImagePerStep,
                                int blendAlpha)
{
    if (!m_bUsable)
        return;
    m_AlphaStart = alphaStart;
    m_AlphaEnd = alphaEnd;
    // At least one step, because GetSmearCopy divides by this count. The alphas are stored as
    // given and are clamped to a byte only when they are used.
    m_NumSteps = std::max(numSteps, 1);
    m_OffsetImagePerStep = offsetImagePerStep;
    m_BlendAlpha = blendAlpha;
}

void CBlurRender::SetBrillianceColors(const float add[4], const float subtract[4])
{
    if (m_bUsable && m_pSelector != nullptr)
        m_pSelector->SetColors(add, subtract);
}

IDirect3DTexture9* CBlurRender::GetSceneTexture()
{
    return m_pSceneTexture ? m_pSceneTexture->GetTexture() : nullptr;
}

IDirect3DTexture9* CBlurRender::GetGlowTexture()
{
    return m_pGlowTexture ? m_pGlowTexture->GetTexture() : nullptr;
}

// Redirects the caller's drawing into the scene texture until Render runs. The target is described
// again here, so that Composite fills the target bound now, even if it differs from the one seen
// at construction.
HRESULT CBlurRender::BeginScene()
{
    if (!m_bUsable)
        return E_FAIL;
    // Composite puts these back; until then the record holds them.
    bool saved = SUCCEEDED(m_Saved.SaveViewport(m_pDevice));
    if (saved && SUCCEEDED(m_Saved.SaveTarget(m_pDevice)))
        m_Saved.GetTarget()->GetDesc(&m_TargetDesc);
    else
        saved = false;
    saved = saved && SUCCEEDED(m_Saved.SaveDepth(m_pDevice));
    IDirect3DTexture9* scene = GetSceneTexture();
    if (!saved || scene == nullptr) {
        // A partly filled record must not reach Composite, which would restore from it.
        m_Saved.Forget();
        m_bUsable = false;
        return E_FAIL;
    }

    ComReference<IDirect3DSurface9> surface;
    HRESULT hr = scene->GetSurfaceLevel(0, surface.Receive());
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetRenderTarget(0, surface.Get());
    // The frame's own depth surface stays in use, so the scene is depth-tested as it would be on
    // the frame itself.
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(m_Saved.GetDepth());
    if (FAILED(hr)) {
        BlurRenderLog::LogError();
        m_bUsable = false;
    }
    return hr;
}
