// CRandomBlur: one pass of shifted copies, drawn alone or several in one draw.
#include "BlurRenderLog.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "RandomBlurOffsets.h"

#include "Engine/Utils/ComReference.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// How close to 1 a weight must be for DrawCopy to pass the texture through without multiplying.
constexpr float kUnitWeight = 0.00001f;

// A position in pixels with its texture coordinates before a copy's offset is added.
struct TCorner {
    float x, y, u, v;
};

// The quad as two triangles (top-left, top-right, bottom-right), (top-left, bottom-right,
// bottom-left), in pixels without a half-pixel shift.
std::array<TCorner, 6> QuadCorners(const RECT& rect)
{
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    const float right = static_cast<float>(rect.right);
    const float bottom = static_cast<float>(rect.bottom);
    const TCorner topLeft{left, top, 0.0f, 0.0f};
    const TCorner topRight{right, top, 1.0f, 0.0f};
    const TCorner bottomRight{right, bottom, 1.0f, 1.0f};
    const TCorner bottomLeft{left, bottom, 0.0f, 1.0f};
    return {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
}

// Both draw methods call this between PushStates and PopStates. The null shaders select the
// fixed-function pipeline, without which the texture stage states would not be used.
void SetCopyStates(CDeviceManager& states)
{
    static constexpr FixedFunctionState kCopyStates[] = {
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_ZWRITEENABLE, FALSE),
        RenderState(D3DRS_ZENABLE, FALSE),
        RenderState(D3DRS_DEPTHBIAS, 0),
    };
    ApplyFixedFunctionStates(states, kCopyStates);
    states.SetVertexShader(nullptr);
    states.SetPixelShader(nullptr);
}

} // namespace

// Returns the sum of the pass's table entries, not yet divided; CopyOffset divides it by m_Steps.
CRandomBlur::TOffset CRandomBlur::MeanOffset(int iteration) const
{
    TOffset mean{0.0f, 0.0f};
    // Each pass has its own run of entries: with 4 steps, pass 2 uses 8 to 11. The index wraps at
    // the end of the table.
    const int base = m_Steps * iteration;
    for (int j = 0; j < m_Steps; ++j) {
        const auto& entry = g_BlurOffsetTable[static_cast<size_t>((base + j) % kBlurOffsetTableSize)];
        mean.x += entry[0];
        mean.y += entry[1];
    }
    return mean;
}

// The copy's offset about the pass's mean, plus half a texel so that texels land on pixels.
CRandomBlur::TOffset CRandomBlur::CopyOffset(int copy, int iteration, const TOffset& mean) const
{
    const auto& entry =
        g_BlurOffsetTable[static_cast<size_t>((m_Steps * iteration + copy) % kBlurOffsetTableSize)];
    // Subtracting the mean makes the shifts of a pass cancel out, so the picture does not drift.
    // With a single step the entry is its own mean, which leaves just the half texel: 0.5 / 256,
    // about 0.00195, for a width of 256.
    const float steps = static_cast<float>(m_Steps);
    return {(entry[0] - mean.x / steps) * m_Displacement + 0.5f / static_cast<float>(m_Width),
            (entry[1] - mean.y / steps) * m_Displacement + 0.5f / static_cast<float>(m_Height)};
}

// Draws one pass: binds the output, clears it and adds up m_Steps shifted copies of the input,
// each with an equal share of the brightness.
HRESULT CRandomBlur::RenderIteration(IDirect3DTexture9* input, CManagedTexture* output, int iteration)
{
    IDirect3DTexture9* texture = output->GetTexture();
    ComReference<IDirect3DSurface9> surface;
    // If the texture could not be created, the result of that attempt is carried on as the error.
    HRESULT hr =
        texture != nullptr ? texture->GetSurfaceLevel(0, surface.Receive()) : output->GetLastResult();
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetRenderTarget(0, surface.Get());
    // The copies need no depth, and a depth surface smaller than the new target would not be
    // allowed with it.
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(nullptr);
    if (FAILED(hr) || texture == nullptr) {
        BlurRenderLog::LogError();
        m_bUsable = false;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Has to follow SetRenderTarget, which resets the viewport to the whole target.
    if (FAILED(m_pDevice->SetViewport(&m_Viewport))) {
        D3DSURFACE_DESC desc{};
        if (m_pSource != nullptr)
            m_pSource->GetLevelDesc(0, &desc);
        LogPrintf("ViewPort.W = %i, ViewPort.H = %i \n", m_Width, m_Height);
        LogPrintf(" Texture.W = %i,  Texture.H = %i \n", static_cast<int>(desc.Width),
                  static_cast<int>(desc.Height));
        BlurRenderLog::LogError();
        m_bUsable = false;
        return D3D_OK;
    }
    // The copies are added to what is there, so the target must start out black.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    states.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    states.SetRenderState(D3DRS_ZENABLE, FALSE);
    // One plus one blending sums the draws. With 4 steps each copy weighs 0.25, and together they
    // keep the source's brightness unless the modulate factor changes it.
    states.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    states.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);

    // Render has already returned when m_Steps is zero, so the division holds.
    float weight = 1.0f / static_cast<float>(m_Steps);
    if (m_bModulate)
        weight *= m_ModulateFactor;
    const TOffset mean = MeanOffset(iteration);
    int copy = 0;
    while (copy < m_Steps) {
        const int remaining = m_Steps - copy;
        // DrawCopies refuses a single copy. With 5 steps and 4 textures, the first draw takes four
        // copies and DrawCopy the last one.
        if (remaining >= 2 && m_MaxSimultaneousTextures > 1) {
            const int count = std::min(remaining, m_MaxSimultaneousTextures);
            DrawCopies(copy, count, iteration, input, weight, mean);
            copy += count;
        } else {
            DrawCopy(CopyOffset(copy, iteration, mean), weight, input);
            ++copy;
        }
    }
    states.PopStates();
    return D3D_OK;
}

void CRandomBlur::DrawCopy(const TOffset& offset, float weight, IDirect3DTexture9* texture)
{
    struct TVertex {
        float x, y, z, rhw, u, v;
    };
    std::array<TVertex, 6> vertices{};
    const std::array<TCorner, 6> corners = QuadCorners(m_Rect);
    // The positions are already in screen space, with rhw 1, so no transform applies to them.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {corners[i].x,           corners[i].y, 0.0f, 1.0f, corners[i].u + offset.x,
                       corners[i].v + offset.y};

    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    // Offsets push coordinates past 0 and 1; mirroring fills the edges with nearby picture instead
    // of the opposite side.
    states.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    states.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    states.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    const DWORD w8 = ColorChannelByte(weight);
    // The weight goes into red, green and blue to scale the texture's colour. Alpha comes
    // unweighted from the texture.
    states.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000 | (w8 << 16) | (w8 << 8) | w8);
    states.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    states.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    states.SetTextureStageState(0, D3DTSS_COLOROP,
                                std::fabs(1.0f - weight) < kUnitWeight ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    states.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    states.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    states.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    states.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetCopyStates(states);
    states.SetFVF(GetTextureFVF(1));
    states.SetTexture(0, texture);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), sizeof(TVertex));
    // This texture may be the render target of the pass after next, so it must not stay bound.
    states.SetTexture(0, nullptr);
    states.PopStates();
}

// Draws several copies at once, one texture stage and one coordinate set for each. Copy numbers
// start at first, so the offsets match those that single draws would use.
HRESULT CRandomBlur::DrawCopies(int first, int count, int iteration, IDirect3DTexture9* texture, float weight,
                                const TOffset& mean)
{
    // The upper bound also keeps the writes below inside m_Vertices, which is sized for
    // m_MaxSimultaneousTextures sets.
    if (count < 2 || count > m_MaxSimultaneousTextures)
        return E_FAIL;
    const std::array<TCorner, 6> corners = QuadCorners(m_Rect);
    for (size_t i = 0; i < corners.size(); ++i) {
        // Vertices lie a full stride apart whatever the count: with 8 textures, vertex 2 starts at
        // float 40. Sets beyond count keep old values, which no active stage reads.
        float* vertex = m_Vertices.data() + i * static_cast<size_t>(m_StrideFloats);
        vertex[0] = corners[i].x;
        vertex[1] = corners[i].y;
        vertex[2] = 0.0f;
        vertex[3] = 1.0f;
        for (int set = 0; set < count; ++set) {
            const TOffset offset = CopyOffset(first + set, iteration, mean);
            vertex[4 + 2 * set] = corners[i].u + offset.x;
            vertex[5 + 2 * set] = corners[i].v + offset.y;
        }
    }

    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    SetCopyStates(states);
    const DWORD w8 = ColorChannelByte(weight);
    // Unlike in DrawCopy, alpha holds the weight too, because the later stages scale their texture
    // by it.
    states.SetRenderState(D3DRS_TEXTUREFACTOR, (w8 << 24) | (w8 << 16) | (w8 << 8) | w8);
    for (int stage = 0; stage < count; ++stage) {
        const DWORD s = static_cast<DWORD>(stage);
        if (stage == 0) {
            states.SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            states.SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            states.SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
        } else {
            states.SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_CURRENT);
            states.SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            // Adds the texture times the current alpha to the colour so far. Two copies A and B of
            // weight 0.5 give 0.5 * A after stage 0 and 0.5 * A + 0.5 * B after stage 1. Each
            // stage passes the weight on in alpha for the next.
            states.SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
        }
        states.SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        states.SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        states.SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        states.SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        states.SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
        states.SetTexture(s, texture);
    }
    // Ends the chain after the last copy. With eight copies all the stages, 0 to 7, are in use.
    if (count < 8) {
        states.SetTextureStageState(static_cast<DWORD>(count), D3DTSS_COLOROP, D3DTOP_DISABLE);
        states.SetTextureStageState(static_cast<DWORD>(count), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    // The format names every set in the buffer, not just the count in use, because it must agree
    // with m_Stride.
    states.SetFVF(GetTextureFVF(m_MaxSimultaneousTextures));
    const HRESULT hr =
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, m_Vertices.data(), static_cast<UINT>(m_Stride));
    for (int stage = 0; stage < count; ++stage)
        states.SetTexture(static_cast<DWORD>(stage), nullptr);
    states.PopStates();
    return hr;
}
