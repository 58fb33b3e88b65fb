// DXUtil: the textured screen rectangles.
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"

#include <array>

namespace DXUtil {

namespace {

// A clamped texture on the screen, without depth, fog or alpha test; the blend is the caller's.
void SetRectRenderStates(CDeviceManager& states, D3DBLEND srcBlend, D3DBLEND destBlend, bool alphaBlend)
{
    // Clamping keeps filtering at the rectangle's border from picking up texels of the opposite
    // edge.
    static constexpr FixedFunctionState kRectStates[] = {
        SamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP),
        SamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP),
        RenderState(D3DRS_ZWRITEENABLE, FALSE),
        RenderState(D3DRS_ZENABLE, FALSE),
        RenderState(D3DRS_DEPTHBIAS, 0),
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_ALPHATESTENABLE, FALSE),
        RenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
    };
    ApplyFixedFunctionStates(states, kRectStates);
    states.SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend ? TRUE : FALSE);
    states.SetRenderState(D3DRS_SRCBLEND, srcBlend);
    states.SetRenderState(D3DRS_DESTBLEND, destBlend);
}

// Texture x vertex colour, faded towards grey 0x7F7F7F by texture alpha x factor alpha:
// grey is neutral for the DESTCOLOR / SRCCOLOR blend.
void SetMultiplyStages(CDeviceManager& states, DWORD alpha)
{
    // Stage 1 computes current * alpha + grey * (1 - alpha) with stage 0's alpha. At alpha 0 the
    // output is 0x7F, about 0.498, and the DESTCOLOR / SRCCOLOR blend gives 2 * 0.498 * screen, so
    // the picture below stays almost unchanged.
    static constexpr FixedFunctionState kMultiplyStages[] = {
        StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        StageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        StageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR),
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        StageState(0, D3DTSS_TEXCOORDINDEX, 0),
        StageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT),
        StageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR),
        StageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA),
        StageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE),
        StageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    };
    // Alpha takes the top byte, so it has to be within 0 to 255: 128 gives 0x807F7F7F, while 256
    // would be shifted out and act as 0.
    states.SetRenderState(D3DRS_TEXTUREFACTOR, (alpha << 24) | 0x7F7F7F);
    ApplyFixedFunctionStates(states, kMultiplyStages);
}

// The texture's colour, its alpha scaled by the factor's alpha.
void SetTextureStages(CDeviceManager& states, DWORD alpha)
{
    // The vertex colour is not an input of these stages, so the colour passed to DrawRect shows in
    // the multiply path alone.
    static constexpr FixedFunctionState kTextureStages[] = {
        StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), StageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR),
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), StageState(0, D3DTSS_TEXCOORDINDEX, 0),
        StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE),  StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    };
    states.SetRenderState(D3DRS_TEXTUREFACTOR, alpha << 24);
    ApplyFixedFunctionStates(states, kTextureStages);
}

} // namespace

// Pixel edges moved half a pixel so that texels land on pixel centres.
std::array<TScreenVertex, 6> MakeRectVertices(const RECT& rect, D3DCOLOR color)
{
    // A rectangle from 0 to 64 spans -0.5 to 63.5, which still covers 64 pixels, 0 to 63.
    const float left = static_cast<float>(rect.left) - 0.5f;
    const float top = static_cast<float>(rect.top) - 0.5f;
    const float right = static_cast<float>(rect.right) - 0.5f;
    const float bottom = static_cast<float>(rect.bottom) - 0.5f;
    // These are already screen coordinates: the 1.0 is the reciprocal w, so no transform or
    // perspective division follows.
    const TScreenVertex topLeft{left, top, 0.0f, 1.0f, color, 0.0f, 0.0f};
    const TScreenVertex topRight{right, top, 0.0f, 1.0f, color, 1.0f, 0.0f};
    const TScreenVertex bottomRight{right, bottom, 0.0f, 1.0f, color, 1.0f, 1.0f};
    const TScreenVertex bottomLeft{left, bottom, 0.0f, 1.0f, color, 0.0f, 1.0f};
    // Both triangles run clockwise on the screen, which Direct3D's default counter-clockwise
    // culling keeps.
    return {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
}

void DrawRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, DWORD alpha,
              D3DBLEND srcBlend, D3DBLEND destBlend, bool alphaBlend, D3DCOLOR color)
{
    const std::array<TScreenVertex, 6> vertices = MakeRectVertices(rect, color);
    CDeviceManager& states = *CDeviceManager::GetInstance();

    // State changes go through the device manager between push and pop, so the caller's states
    // come back after the draw.
    states.PushStates();
    SetRectRenderStates(states, srcBlend, destBlend, alphaBlend);
    // This factor pair yields source * screen + screen * source, a doubled multiply, and needs the
    // stages that fade to grey instead of to transparent.
    if (srcBlend == D3DBLEND_DESTCOLOR && destBlend == D3DBLEND_SRCCOLOR)
        SetMultiplyStages(states, alpha);
    else
        SetTextureStages(states, alpha);

    states.SetTexture(0, texture);
    states.SetFVF(kScreenVertexFVF);
    states.SetVertexShader(nullptr);
    states.SetPixelShader(nullptr);
    // Direct3D clears the stream 0 binding after this call, so later code that draws from a vertex
    // buffer has to set its stream again.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), sizeof(TScreenVertex));
    states.PopStates();
}

void DrawRectAlpha(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, DWORD alpha,
                   bool additive, bool alphaBlend, D3DCOLOR color)
{
    // With alphaBlend set, additive adds the alpha-weighted texture to the screen; otherwise the
    // screen is also weighted by 1 - alpha. The SRCALPHA source factor leads DrawRect to the plain
    // texture stages.
    DrawRect(device, rect, texture, alpha, D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA,
             alphaBlend, color);
}

} // namespace DXUtil
