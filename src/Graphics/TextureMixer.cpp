// TextureMixer: the quad, its scrolling and the frame's draw into the target.
#include "Engine/Graphics/TextureMixer.h"

#include "BlurRenderLog.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Graphics/SavedRenderTarget.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

namespace {

// Coordinates are pulled back by this much once they pass it, so they stay near the
// origin however long the mixer runs; wrap addressing hides the jump.
constexpr float kWrapLimit = 5.0f;

// The correction of one coordinate: pulled back when the far corner passed the limit,
// pushed on when the near corner fell below minus the limit.
float WrapCorrection(float farCorner, float nearCorner)
{
    // With a limit of 5, corners at 4.1 and 5.1 give -5 and move to -0.9 and 0.1. The limit must
    // stay a whole number, or the jump would show as a shift of the pattern. When both tests hold,
    // the two corrections cancel to 0.
    float correction = 0.0f;
    if (farCorner > kWrapLimit)
        correction = -kWrapLimit;
    if (nearCorner < -kWrapLimit)
        correction += kWrapLimit;
    return correction;
}

// Saves the device's target, depth surface and viewport and switches to the mix target;
// each failing call is logged where it is made.
bool EnterTarget(IDirect3DDevice9* device, IDirect3DTexture9* mixTarget, const D3DVIEWPORT9& viewport,
                 CSavedRenderTarget& saved)
{
    using BlurRenderLog::Failed;
    // Everything is saved before the first switch, because the calls below overwrite the very
    // values that must be put back.
    if (Failed(saved.SaveViewport(device)) || Failed(saved.SaveTarget(device)))
        return false;
    // A device without a depth surface answers NOTFOUND: there is nothing to put back then.
    saved.SaveDepth(device);
    ComReference<IDirect3DSurface9> surface;
    if (Failed(mixTarget->GetSurfaceLevel(0, surface.Receive())))
        return false;
    // The order matters: SetRenderTarget resets the viewport to the whole new target, so the
    // mixer's own viewport has to be set after it. Each step runs only if the one before
    // succeeded.
    bool switched = !Failed(device->SetRenderTarget(0, surface.Get()));
    // No depth buffer is needed for a flat quad, and one smaller than the mix target would not be
    // valid together with it.
    switched = switched && !Failed(device->SetDepthStencilSurface(nullptr));
    switched = switched && !Failed(device->SetViewport(&viewport));
    // After a partial switch the old surfaces go back here, since Render returns at once on false
    // and never reaches LeaveTarget.
    if (!switched)
        saved.RestoreSurfaces();
    return switched;
}

// Undoes EnterTarget. Surfaces come first and the viewport last, because setting the render target
// would overwrite a viewport restored earlier.
bool LeaveTarget(CSavedRenderTarget& saved)
{
    using BlurRenderLog::Failed;
    if (Failed(saved.RestoreSurfaces()))
        return false;
    return !Failed(saved.RestoreViewport());
}

} // namespace

TextureMixer::TextureMixer(IDirect3DTexture9* texture1, IDirect3DTexture9* texture2,
                           IDirect3DTexture9* target)
    : m_Timer(1.0f, 0.0, GetGlobalTimer()), m_pTexture1(texture1), m_pTexture2(texture2), m_pTarget(target)
{
    if (target != nullptr) {
        // Zeroed first, so a failed description yields a size of 0 x 0 instead of stray values.
        D3DSURFACE_DESC desc{};
        target->GetLevelDesc(0, &desc);
        m_Viewport.Width = desc.Width;
        m_Viewport.Height = desc.Height;
        BuildQuad(desc.Width, desc.Height);
    }
}

// Lays the corners out in target pixels, in the order top left, top right, bottom right, bottom
// left. Scroll and both offset setters rely on that order. Coordinates run from 0 to the tiling
// factor, so a tiling of 2 repeats the texture twice each way. Rebuilding drops any offset or
// scrolling gathered so far.
void TextureMixer::BuildQuad(UINT width, UINT height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float k1 = m_Tiling1;
    const float k2 = m_Tiling2;
    m_Vertices = {
        {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {w, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, k1, 0.0f, k2, 0.0f},
        {w, h, 0.0f, 1.0f, 0xFFFFFFFF, 0, k1, k1, k2, k2},
        {0.0f, h, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0.0f, k1, 0.0f, k2},
    };
    m_VertexCount = static_cast<int>(m_Vertices.size());
}

int TextureMixer::SetTarget(IDirect3DTexture9* target)
{
    m_pTarget = target;
    D3DSURFACE_DESC desc{};
    if (target != nullptr)
        target->GetLevelDesc(0, &desc);
    // A new target of the same size keeps the present quad, and with it the scrolled coordinates,
    // so swapping targets causes no visible jump.
    if (desc.Width == m_Viewport.Width && desc.Height == m_Viewport.Height && m_VertexCount != 0)
        return m_VertexCount;
    // A null target arrives here as 0 x 0 and still gets four vertices, which is why Render tests
    // the pointer as well as the count.
    m_Viewport.Width = desc.Width;
    m_Viewport.Height = desc.Height;
    BuildQuad(desc.Width, desc.Height);
    return m_VertexCount;
}

// Only notes the wish. The next Render picks and validates a technique, so the device isn't asked
// here.
void TextureMixer::SetMixMode(unsigned mode)
{
    m_MixMode = static_cast<int>(mode);
    m_bSelectionPending = true;
}

// Places the first coordinate set at an absolute offset: each corner is rebuilt from the table, so
// earlier scrolling is lost and Scroll carries on from the new place. With tiling 2 and offset
// (0.5, 0), u runs from 0.5 to 2.5.
void TextureMixer::SetOffset1(float a, float b)
{
    if (m_VertexCount == 0)
        return;
    const float k = m_Tiling1;
    const float table[4][2] = {{0.0f, 0.0f}, {k, 0.0f}, {k, k}, {0.0f, k}};
    for (size_t i = 0; i < m_Vertices.size(); ++i) {
        m_Vertices[i].tu1 = table[i][0] + a;
        m_Vertices[i].tv1 = table[i][1] + b;
    }
}

// The same for the second coordinate set, with its own tiling; the first set is untouched.
void TextureMixer::SetOffset2(float a, float b)
{
    if (m_VertexCount == 0)
        return;
    const float k = m_Tiling2;
    const float table[4][2] = {{0.0f, 0.0f}, {k, 0.0f}, {k, k}, {0.0f, k}};
    for (size_t i = 0; i < m_Vertices.size(); ++i) {
        m_Vertices[i].tu2 = table[i][0] + a;
        m_Vertices[i].tv2 = table[i][1] + b;
    }
}

// The wrap is decided on the coordinates before this frame's step.
void TextureMixer::Scroll()
{
    const float dt = static_cast<float>(m_Timer.GetFrameTime());
    // Vertex 0 is the near corner, vertex 1 the far one in u and vertex 3 the far one in v. All
    // four corrections are taken before the loop, which changes the vertices they are read from.
    const float cu1 = WrapCorrection(m_Vertices[1].tu1, m_Vertices[0].tu1);
    const float cv1 = WrapCorrection(m_Vertices[3].tv1, m_Vertices[0].tv1);
    const float cu2 = WrapCorrection(m_Vertices[1].tu2, m_Vertices[0].tu2);
    const float cv2 = WrapCorrection(m_Vertices[3].tv2, m_Vertices[0].tv2);
    for (TVertex& vertex : m_Vertices) {
        // Every corner gets the same sum, so the quad's span, and so its tiling, stays fixed. A
        // speed of 0.5 over a 0.02 second frame adds 0.01.
        vertex.tu1 += dt * m_Speed1.x + cu1;
        vertex.tv1 += dt * m_Speed1.y + cv1;
        vertex.tu2 += dt * m_Speed2.x + cu2;
        vertex.tv2 += dt * m_Speed2.y + cv2;
    }
}

HRESULT TextureMixer::Render(IDirect3DDevice9* device)
{
    if (m_VertexCount == 0 || m_pTarget == nullptr)
        return E_FAIL;
    // The technique is settled before the target is switched, so a refusal leaves nothing to
    // restore. The pending flag stays set after a failure, and the next Render tries again.
    if (m_bSelectionPending) {
        if (!SelectTechnique())
            return E_FAIL;
    } else if (m_Technique == 0) {
        return E_FAIL;
    }
    // Moves the coordinates even when the switch to the target below fails.
    Scroll();

    CSavedRenderTarget saved;
    if (!EnterTarget(device, m_pTarget, m_Viewport, saved))
        return E_FAIL;

    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    // Blending starts off, yet its factors are set: technique 2 turns blending on for its second
    // pass and relies on SRCALPHA and INVSRCALPHA from here. Technique 5 sets its own pair.
    static constexpr FixedFunctionState kQuadStates[] = {
        RenderState(D3DRS_CULLMODE, D3DCULL_NONE),
        RenderState(D3DRS_ZENABLE, FALSE),
        RenderState(D3DRS_ZWRITEENABLE, FALSE),
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_ALPHABLENDENABLE, FALSE),
        RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
        RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
    };
    ApplyFixedFunctionStates(states, kQuadStates);
    states.SetFVF(kVertexFVF);
    states.SetVertexShader(nullptr);
    states.SetPixelShader(nullptr);
    DrawTechnique(device);

    // Success here means that the caller's surfaces and viewport were put back.
    const HRESULT result = LeaveTarget(saved) ? S_OK : E_FAIL;
    states.PopStates();
    return result;
}

// Four vertices and six 16-bit indices make two triangles. Drawing from user memory leaves the
// device's stream 0 and index buffer unset, so later draws must bind theirs again.
void TextureMixer::DrawQuad(IDirect3DDevice9* device)
{
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, m_Indices.data(), D3DFMT_INDEX16,
                                   m_Vertices.data(), sizeof(TVertex));
}

// Shows the mix target on screen at twice its size, from x = 600 at the top edge. A target of 256
// x 256 covers x from 600 to 1112 and y from 0 to 512. The coordinates run 0 to 1 whatever the
// tiling, so the target appears exactly once.
void TextureMixer::DebugDraw(IDirect3DDevice9* device)
{
    if (m_pTarget == nullptr)
        return;
    const float left = 600.0f;
    const float right = left + 2.0f * static_cast<float>(m_Viewport.Width);
    const float bottom = 2.0f * static_cast<float>(m_Viewport.Height);
    const TVertex quad[4] = {
        {left, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0xFF000000, 0.0f, 0.0f, 0.0f, 0.0f},
        {right, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0xFF000000, 1.0f, 0.0f, 1.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, 0xFFFFFFFF, 0xFF000000, 1.0f, 1.0f, 1.0f, 1.0f},
        {left, bottom, 0.0f, 1.0f, 0xFFFFFFFF, 0xFF000000, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    // Stage 0 passes the texture's colour and alpha through and stage 1 is off, so the target is
    // shown unmodified by vertex colour or by stages left from another draw.
    static constexpr FixedFunctionState kDebugStates[] = {
        RenderState(D3DRS_CULLMODE, D3DCULL_NONE),      RenderState(D3DRS_ZENABLE, FALSE),
        RenderState(D3DRS_ZWRITEENABLE, FALSE),         RenderState(D3DRS_ALPHABLENDENABLE, FALSE),
        RenderState(D3DRS_SRCBLEND, D3DBLEND_ONE),      RenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO),
        StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_TEXCOORDINDEX, 0),         StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
        StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    };
    ApplyFixedFunctionStates(states, kDebugStates);
    states.SetTexture(0, m_pTarget);
    states.SetFVF(kVertexFVF);
    states.SetVertexShader(nullptr);
    states.SetPixelShader(nullptr);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, m_Indices.data(), D3DFMT_INDEX16, quad,
                                   sizeof(TVertex));
    // Unbound after the draw because Render writes into this same texture, and a texture must not
    // be sampled while it is the render target.
    states.SetTexture(0, nullptr);
    states.PopStates();
}
